# Cross build of the executable alone for 64-bit Windows with Debian's
# mingw-w64, win32 thread model: its C++ runtime needs no winpthreads. The
# program uses no C++ threads; GoogleTest does (std::mutex), so the tests
# build with the posix model (mingw-w64-x86_64.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-win32)
