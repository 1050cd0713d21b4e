# Entry points: `make demo` (build and show the program on a virtual desktop)
# and `make test` (every test). Both install their Debian packages when missing.
SHELL := /bin/bash
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: deps exe win native demo dist bench soak test test-native test-win test-dist clean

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

test-native: native
	ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS)

# One Wine session (Xvfb, compositor, prefix) for all Windows-side tests.
# GoogleTest reads GTEST_FILTER from the environment, so
# `GTEST_FILTER='Suite.*' make test-win` runs a selection by name.
test-win: win
	WINE_SESSION_PREFIX=$(BUILD)/wineprefix tools/wine-session.sh -- ctest --test-dir $(BUILD)/win --output-on-failure --timeout 900

# The release package built twice in two folders must give the same bytes;
# its package manifests must pass their schema checks.
test-dist: deps
	JOBS=$(JOBS) tools/dist/test-dist.sh

test: test-native test-win test-dist

# build/dist: the portable zip, SHA256SUMS, winget and Scoop manifests.
dist: deps
	BUILD=$(BUILD) JOBS=$(JOBS) tools/dist/make-dist.sh

demo: win
	BUILD=$(BUILD) WINE_SESSION_PREFIX=$(BUILD)/wineprefix tools/demo.sh

# Figures for docs/benchmarks.md: the program beside two baselines on the test
# desktop, the reader's calls and resources, native microbenchmarks.
bench: win
	BUILD=$(BUILD) JOBS=$(JOBS) tools/bench/bench.sh

clean:
	rm -rf $(BUILD)
