# 32-bit Windows, the game's own platform. Built but not run here: the 64-bit
# Wine set up by scripts/windows.sh has no 32-bit half.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUENDRIX_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
