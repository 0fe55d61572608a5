# Shared part of the mingw-w64 toolchain files: Debian's cross compilers with
# posix threads, and a static run-time, so that the programs need nothing on
# Windows but the system itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QUENDRIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENDRIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENDRIX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENDRIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
