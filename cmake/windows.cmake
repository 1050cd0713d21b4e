# Windows build: the executable, the Windows-side tests and the test tools.
# Verified with mingw-w64 (posix threads); the compiler switches are kept
# apart so that MSVC and MSYS2 builds of the executable work as well.
enable_testing()

add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# Warnings stop the build with the compilers the project's checks build with
# (Debian's mingw-w64 g++, cross-compiling, and MSVC on the hosted runners;
# `make test-clang` turns them on for clang); another compiler's first
# findings (an MSYS2 g++) are shown, not fatal.
if(MSVC OR (MINGW AND CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
  set(_warnings_are_errors ON)
else()
  set(_warnings_are_errors OFF)
endif()
option(KESTROLA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${_warnings_are_errors})
if(MSVC)
  # Compiler switches for the compilers only: rc.exe takes none of them.
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:/W4;/utf-8>")
  if(KESTROLA_WARNINGS_AS_ERRORS)
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:/WX>")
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
  # What MSVC gives by default: the stack protector (its runtime, libssp, is
  # linked statically like the rest).
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
endif()

include(cmake/uiautomation.cmake)

set(KESTROLA_SYSTEM_LIBS d2d1 dwrite ole32 oleaut32 uuid user32 gdi32 shell32 advapi32 version bcrypt)

# The version block and the manifest carry the project version; the copyright
# line is the licence's.
set(KESTROLA_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(KESTROLA_COMPANY "Vornik")
# Task Manager and the startup-apps list show this as the program's name.
set(KESTROLA_DESCRIPTION "Vornik.Kestrola keyboard layout indicator")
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
# The resource compilers look for the files the script names (icon, manifest)
# in the current and the include directories (rc.exe not beside the script).
target_include_directories(Vornik.Kestrola PRIVATE ${CMAKE_SOURCE_DIR}/res)
set_target_properties(Vornik.Kestrola PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The release image is built for size: it runs all day on every user's
# machine and nothing in it is bound by speed. The tests run against this
# same image, and `make dist` ships it.
if(MSVC)
  # The resource script embeds the manifest; the linker must not add its own.
  target_link_options(Vornik.Kestrola PRIVATE /MANIFEST:NO "$<$<CONFIG:Release>:/OPT:REF;/OPT:ICF>")
  set(_size_options "$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:/O1;/Gy;/Gw>")
  target_compile_options(kestrola_core PRIVATE ${_size_options})
  target_compile_options(Vornik.Kestrola PRIVATE ${_size_options})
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
if(MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The rest of what MSVC sets by default (ASLR, high-entropy addresses and
  # NX are binutils' defaults): terminal-server aware, and the subsystem and
  # OS version fields of Windows 10. The link map names every library the
  # link took; `make test-dist` checks the third-party notices against it.
  target_link_options(Vornik.Kestrola PRIVATE -Wl,--tsaware
    -Wl,--major-subsystem-version,10 -Wl,--minor-subsystem-version,0
    -Wl,--major-os-version,10 -Wl,--minor-os-version,0
    -Wl,-Map=${CMAKE_BINARY_DIR}/Vornik.Kestrola.map)
endif()
set_source_files_properties(res/app.rc PROPERTIES
  OBJECT_DEPENDS "${KESTROLA_GENERATED_DIR}/app.manifest;${KESTROLA_GENERATED_DIR}/kestrola_version.h;${CMAKE_SOURCE_DIR}/res/app.ico")

option(KESTROLA_BUILD_TESTS "Build the Windows-side tests and test tools" ON)
if(KESTROLA_BUILD_TESTS)
  # The shipped executable is built with the win32 thread model (see
  # cmake/mingw-w64-x86_64-win32-threads.cmake; about 24 KB less). When the
  # tests build with the posix model, the executable they run is built in a
  # tree of its own (exe/) with the win32 model and put in this tree's place,
  # so that they run the image `make dist` ships; this tree's own link of it
  # goes to posix-threads/.
  if(CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER MATCHES "mingw32-g\\+\\+-posix$")
    include(ExternalProject)
    set_target_properties(Vornik.Kestrola PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/posix-threads)
    ExternalProject_Add(kestrola_win32_threads_exe
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/exe
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64-win32-threads.cmake
                 -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DKESTROLA_BUILD_TESTS=OFF
      BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target Vornik.Kestrola
      INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_if_different <BINARY_DIR>/Vornik.Kestrola.exe ${CMAKE_BINARY_DIR}
      BUILD_ALWAYS ON)
    add_dependencies(Vornik.Kestrola kestrola_win32_threads_exe)
  endif()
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
  add_subdirectory(tools/ci ${CMAKE_BINARY_DIR}/tools/ci)
endif()
