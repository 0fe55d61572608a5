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

# The oldest Windows the programs run on is Vista (6.0): the run-time and the
# programs call GetTickCount64 and GetFinalPathNameByHandleW. The headers
# offer nothing newer, and the .exe header says so, where the linkers' own
# default would claim Windows NT 4.0 (i686) or Server 2003 (x86_64).
set(QUENDRIX_WINDOWS_VERSION 0x0600)
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=${QUENDRIX_WINDOWS_VERSION} -DWINVER=${QUENDRIX_WINDOWS_VERSION}")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=${QUENDRIX_WINDOWS_VERSION} -DWINVER=${QUENDRIX_WINDOWS_VERSION}")
set(CMAKE_RC_FLAGS_INIT "-D_WIN32_WINNT=${QUENDRIX_WINDOWS_VERSION} -DWINVER=${QUENDRIX_WINDOWS_VERSION}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ \
-Wl,--major-os-version,6,--minor-os-version,0,--major-subsystem-version,6,--minor-subsystem-version,0")
