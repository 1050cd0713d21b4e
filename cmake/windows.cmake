# Windows build: the executable, the Windows-side tests and the test tools.
# Verified with mingw-w64 (posix threads); the compiler switches are kept
# apart so that MSVC and MSYS2 builds of the executable work as well.
enable_testing()

add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# Warnings stop the build only with the compiler the project's checks build
# with (Debian's mingw-w64 g++, cross-compiling; `make test-clang` turns them
# on for clang); another compiler's first findings are shown, not fatal.
if(MINGW AND CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_warnings_are_errors ON)
else()
  set(_warnings_are_errors OFF)
endif()
option(KESTROLA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${_warnings_are_errors})
if(MSVC)
  add_compile_options(/W4 /utf-8)
  if(KESTROLA_WARNINGS_AS_ERRORS)
    add_compile_options(/WX)
  endif()
  # The static runtime, so that the executable needs system DLLs only.
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
else()
  add_compile_options(-Wall -Wextra)
  if(KESTROLA_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
  endif()
  # The executable and its tests must need nothing beyond system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Reproducible images: the same sources give the same bytes wherever they
  # are built (no link time stamp, no source or build folder names inside).
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

include(cmake/uiautomation.cmake)

set(KESTROLA_SYSTEM_LIBS d2d1 dwrite ole32 oleaut32 uuid user32 gdi32 shell32 advapi32 version bcrypt)

# The version block and the manifest carry the project version; the copyright
# line is the licence's.
set(KESTROLA_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(KESTROLA_COMPANY "Vornik")
set(KESTROLA_DESCRIPTION "Keyboard layout indicator on secondary taskbars")
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE KESTROLA_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(KESTROLA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(res/version.h.in ${KESTROLA_GENERATED_DIR}/kestrola_version.h @ONLY)
configure_file(res/app.manifest.in ${KESTROLA_GENERATED_DIR}/app.manifest @ONLY)

add_library(kestrola_core STATIC ${KESTROLA_PORTABLE_SOURCES} ${KESTROLA_WINDOWS_SOURCES})
target_include_directories(kestrola_core PUBLIC ${CMAKE_SOURCE_DIR} ${KESTROLA_GENERATED_DIR})
target_link_libraries(kestrola_core PUBLIC uiautomation_headers ${KESTROLA_SYSTEM_LIBS})

# The hashes of the files the release zip carries beside the executable, from
# the same script that gives `make dist` their bytes: uninstall removes only
# files that are exactly these. The script runs at every build (it is quick);
# the header changes only when a hash does.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(KESTROLA_COMPANION_DIR ${CMAKE_BINARY_DIR}/companion-files)
add_custom_target(companion_file_hashes
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KESTROLA_COMPANION_DIR}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/dist/companion_files.py --out ${KESTROLA_COMPANION_DIR}
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${KESTROLA_COMPANION_DIR}
          -DHEADER=${KESTROLA_GENERATED_DIR}/kestrola_companion_files.h -P ${CMAKE_SOURCE_DIR}/cmake/companion_hashes.cmake
  BYPRODUCTS ${KESTROLA_GENERATED_DIR}/kestrola_companion_files.h
  VERBATIM)
add_dependencies(kestrola_core companion_file_hashes)

add_executable(Vornik.Kestrola WIN32 app/main_win.cpp res/app.rc)
target_link_libraries(Vornik.Kestrola PRIVATE kestrola_core)
set_target_properties(Vornik.Kestrola PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The release image is built for size: it runs all day on every user's
# machine and nothing in it is bound by speed. The tests run against this
# same image, and `make dist` ships it.
if(MSVC)
  # The resource script embeds the manifest; the linker must not add its own.
  target_link_options(Vornik.Kestrola PRIVATE /MANIFEST:NO "$<$<CONFIG:Release>:/OPT:REF;/OPT:ICF>")
  target_compile_options(kestrola_core PRIVATE "$<$<CONFIG:Release>:/O1;/Gy;/Gw>")
  target_compile_options(Vornik.Kestrola PRIVATE "$<$<CONFIG:Release>:/O1;/Gy;/Gw>")
else()
  set(_size_options "$<$<CONFIG:Release>:-Os;-ffunction-sections;-fdata-sections>")
  target_compile_options(kestrola_core PRIVATE ${_size_options})
  target_compile_options(Vornik.Kestrola PRIVATE ${_size_options})
  # Unused sections dropped, symbols and debug data stripped.
  target_link_options(Vornik.Kestrola PRIVATE "$<$<CONFIG:Release>:-Wl,--gc-sections;-s>")
endif()
if(MINGW)
  target_link_options(Vornik.Kestrola PRIVATE -municode)
endif()
set_source_files_properties(res/app.rc PROPERTIES
  OBJECT_DEPENDS "${KESTROLA_GENERATED_DIR}/app.manifest;${KESTROLA_GENERATED_DIR}/kestrola_version.h;${CMAKE_SOURCE_DIR}/res/app.ico")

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
