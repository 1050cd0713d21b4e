# Windows build: the executable, the Windows-side tests and the test tools.
# Verified with mingw-w64 (posix threads); the compiler switches are kept
# apart so that MSVC and MSYS2 builds of the executable work as well.
enable_testing()

add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
if(MSVC)
  add_compile_options(/W4 /WX /utf-8)
else()
  add_compile_options(-Wall -Wextra -Werror)
  # The executable and its tests must need nothing beyond system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Reproducible images: the same sources give the same bytes wherever they
  # are built (no link time stamp, no source or build folder names inside).
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

include(cmake/uiautomation.cmake)

set(KESTROLA_SYSTEM_LIBS d2d1 dwrite ole32 oleaut32 uuid user32 gdi32 shell32 advapi32 version)

add_library(kestrola_core STATIC ${KESTROLA_PORTABLE_SOURCES} ${KESTROLA_WINDOWS_SOURCES})
target_include_directories(kestrola_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kestrola_core PUBLIC uiautomation_headers ${KESTROLA_SYSTEM_LIBS})

add_executable(Vornik.Kestrola WIN32 app/main_win.cpp res/app.rc)
target_link_libraries(Vornik.Kestrola PRIVATE kestrola_core)
set_target_properties(Vornik.Kestrola PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(MINGW)
  target_link_options(Vornik.Kestrola PRIVATE -municode)
endif()
set_source_files_properties(res/app.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/res/app.manifest;${CMAKE_SOURCE_DIR}/res/app.ico")

option(KESTROLA_BUILD_TESTS "Build the Windows-side tests and test tools" ON)
if(KESTROLA_BUILD_TESTS)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
    add_subdirectory(tools)
  endif()
  add_subdirectory(tests/win)
  add_subdirectory(tools/desktop ${CMAKE_BINARY_DIR}/tools/desktop)
  add_subdirectory(tools/replay ${CMAKE_BINARY_DIR}/tools/replay)
  add_subdirectory(tools/bench ${CMAKE_BINARY_DIR}/tools/bench)
  add_subdirectory(tools/soak ${CMAKE_BINARY_DIR}/tools/soak)
endif()
