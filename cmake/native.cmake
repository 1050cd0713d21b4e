# Native build: the platform-free decisions, tested with GoogleTest under
# AddressSanitizer and UndefinedBehaviorSanitizer.
enable_testing()

set(SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_compile_options(-Wall -Wextra -Werror -g ${SANITIZE})
add_link_options(${SANITIZE})

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(kestrola_logic STATIC ${KESTROLA_PORTABLE_SOURCES})
target_include_directories(kestrola_logic PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*_test.cpp)
add_executable(native_tests ${NATIVE_TESTS})
target_link_libraries(native_tests PRIVATE kestrola_logic GTest::gtest_main)

include(GoogleTest)
gtest_discover_tests(native_tests DISCOVERY_TIMEOUT 60)

# The report replay's converter (Python, no Windows needed).
add_test(NAME replay_converter
  COMMAND python3 -m unittest discover -s ${CMAKE_SOURCE_DIR}/tools/replay/tests -p "test_*.py")

# The scripts that change a Wine prefix or a display refuse outside a test
# session (a shell test with stub commands; no Wine needed).
add_test(NAME session_guards COMMAND ${CMAKE_SOURCE_DIR}/tools/test-session-guards.sh)

# The package installer waits for another installation's lock (a shell test
# with stub commands; nothing is installed).
add_test(NAME install_deps_lock COMMAND ${CMAKE_SOURCE_DIR}/tools/test-install-deps.sh)
