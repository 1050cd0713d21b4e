# Entry points: `make demo` (build and show the program on a virtual desktop)
# and `make test` (every test). Both install their Debian packages when missing.
SHELL := /bin/bash
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: deps exe win native demo replay dist bench soak test test-native test-win test-load test-dist test-clang test-minimal clean

deps:
	@tools/install-deps.sh

exe: deps
	cmake -S . -B $(BUILD)/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/win --target Vornik.Kestrola -j $(JOBS)

win: deps
	cmake -S . -B $(BUILD)/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/win -j $(JOBS)

native: deps
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)/native -j $(JOBS)

# Every run sets its locale: the results must not depend on the caller's.
test-native: native
	LC_ALL=C.UTF-8 ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS)

# Windows-side tests in Wine sessions (Xvfb, compositor, prefix). Every ctest
# entry runs in a session of its own, several at once (tools/win-tests.py:
# WIN_TEST_SESSIONS of them, by default three for every four cores, at least
# two), each worker on its own prefix $(BUILD)/wineprefix-N; the entries
# labelled dpi144 in sessions with every window at 144 DPI. Each entry's output is kept in
# $(BUILD)/logs/win-entries/ and shown when it fails. GoogleTest reads
# GTEST_FILTER from the environment, so `GTEST_FILTER='Suite.*' make test-win`
# runs a selection by name (in one run of the test program, at 96 DPI, on
# $(BUILD)/wineprefix, from $(BUILD)/win).
WIN_BUILD := $(abspath $(BUILD))
test-win: win
ifeq ($(strip $(GTEST_FILTER)),)
	@tools/win-tests.py $(BUILD)
else
	cd $(WIN_BUILD)/win && $(CURDIR)/tools/wine-session.sh --prefix $(WIN_BUILD)/wineprefix -- \
	  $(CURDIR)/tools/wine-run.sh ./win_tests.exe
endif

# The Windows-side tests of test-win with every core kept busy by a bounded
# CPU load (one busy loop per core) that tools/with-cpu-load.sh starts before
# and stops by its pids after, pass or fail.
test-load: win
	@tools/with-cpu-load.sh -- $(MAKE) --no-print-directory test-win

# The release package built twice in two folders must give the same bytes;
# its package manifests must pass their schema checks.
test-dist: deps
	JOBS=$(JOBS) tools/dist/test-dist.sh

# The product sources built by a second compiler, clang in MinGW mode, with
# its extra warnings as errors (cmake/clang-mingw-w64-x86_64.cmake).
test-clang: deps
	cmake -S . -B $(BUILD)/clang -DCMAKE_TOOLCHAIN_FILE=cmake/clang-mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKESTROLA_BUILD_TESTS=OFF -DKESTROLA_WARNINGS_AS_ERRORS=ON
	cmake --build $(BUILD)/clang --target Vornik.Kestrola -j $(JOBS)

# Every stage runs, whatever the ones before gave; at the end each stage's
# result, the slowest tests and the line "N passed, N failed" (tools/test-all.py).
test:
	@MAKE="$(MAKE)" BUILD=$(BUILD) JOBS=$(JOBS) tools/test-all.py

# `make test` and `make demo` on a minimal Debian 12 with only the README's
# prerequisites, in a debootstrap tree under $(BUILD)/minimal-debian, by a
# non-root user in a fresh clone of this branch (as root; long: every package
# is installed and everything built there).
test-minimal:
	MINIMAL_DEBIAN_DIR=$(abspath $(BUILD))/minimal-debian tools/minimal-debian/check.sh

# build/dist: the portable zip, SHA256SUMS, winget and Scoop manifests.
dist: deps
	BUILD=$(BUILD) JOBS=$(JOBS) tools/dist/make-dist.sh

demo: win
	BUILD=$(BUILD) tools/demo.sh

# A user's diagnostics report replayed on the test desktop (tools/replay/).
# It builds only what the replay runs (the program, the runner and the
# test desktop's tools), not the tests.
replay: deps
	cmake -S . -B $(BUILD)/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/win --target replay_runner -j $(JOBS)
	BUILD=$(BUILD) tools/replay/replay.sh "$(REPORT)"

# Figures for docs/benchmarks.md: the program beside two baselines on the test
# desktop, the reader's calls and resources, native microbenchmarks.
bench: win
	BUILD=$(BUILD) JOBS=$(JOBS) tools/bench/bench.sh

clean:
	rm -rf $(BUILD)
