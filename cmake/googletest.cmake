# GoogleTest for the native tests: the sources of Debian's googletest package
# where they are, else an installed GoogleTest, else the pinned release's tag
# archive (1.14.0 has no release asset), downloaded at configure time and
# checked against its hash.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# The tests link the C runtime the compiler picks by default (MSVC: the DLL).
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
if(EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  return()
endif()
find_package(GTest CONFIG QUIET)
if(GTest_FOUND)
  message(STATUS "GoogleTest: installed package ${GTest_DIR}")
  return()
endif()
include(FetchContent)
FetchContent_Declare(googletest
  URL https://github.com/google/googletest/archive/refs/tags/v1.14.0.tar.gz
  URL_HASH SHA256=8ad598c73ad796e0d8280b082cebd82a630d73e73cd3c70057938a6501bba5d7)
message(STATUS "GoogleTest: release 1.14.0, downloaded")
FetchContent_MakeAvailable(googletest)
