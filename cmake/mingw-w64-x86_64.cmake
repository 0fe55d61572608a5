# 64-bit Windows. Its programs run under Wine on this machine, which is how
# ctest starts them here.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUENDRIX_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
