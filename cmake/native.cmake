# Native build: the platform-free decisions, tested with GoogleTest under
# AddressSanitizer and UndefinedBehaviorSanitizer (with MSVC, on a Windows
# host: the same tests at warning level 4, warnings as errors, no sanitizers).
enable_testing()

if(MSVC)
  add_compile_options(/W4 /WX /utf-8)
else()
  set(SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(-Wall -Wextra -Werror -g ${SANITIZE})
  add_link_options(${SANITIZE})
endif()

include(cmake/googletest.cmake)

add_library(kestrola_logic STATIC ${KESTROLA_PORTABLE_SOURCES})
target_include_directories(kestrola_logic PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*_test.cpp)
add_executable(native_tests ${NATIVE_TESTS})
target_link_libraries(native_tests PRIVATE kestrola_logic GTest::gtest_main)

include(GoogleTest)
gtest_discover_tests(native_tests DISCOVERY_TIMEOUT 60)

# The entries below need Debian's tools (Python, bash, Node); a Windows host
# runs the decision tests only.
if(WIN32)
  return()
endif()

# The report replay's converter (Python, no Windows needed).
add_test(NAME replay_converter
  COMMAND python3 -m unittest discover -s ${CMAKE_SOURCE_DIR}/tools/replay/tests -p "test_*.py")

# The scripts that change a Wine prefix or a display refuse outside a test
# session (a shell test with stub commands; no Wine needed).
add_test(NAME session_guards COMMAND ${CMAKE_SOURCE_DIR}/tools/test-session-guards.sh)

# The workflow files pass the pinned GitHub Actions linter, which catches what
# it should (tools/ci/tests/test-lint.sh).
add_test(NAME workflow_lint COMMAND ${CMAKE_SOURCE_DIR}/tools/ci/tests/test-lint.sh)
set_tests_properties(workflow_lint PROPERTIES TIMEOUT 300 ENVIRONMENT "BUILD=${CMAKE_BINARY_DIR}/..")

# The package installer waits for another installation's lock (a shell test
# with stub commands; nothing is installed).
add_test(NAME install_deps_lock COMMAND ${CMAKE_SOURCE_DIR}/tools/test-install-deps.sh)

# `make test` runs every stage whatever the others gave and counts them all
# (a script test with make replaced by a stub).
add_test(NAME test_all_stages COMMAND ${CMAKE_SOURCE_DIR}/tools/test-test-all.sh)
# How the Windows-side runner counts an entry's tests from its output.
add_test(NAME win_tests_counts COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/test_win_tests.py)
