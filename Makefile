# Front door. `make demo` and `make test` are all a newcomer needs.
JOBS ?= $(shell nproc)
CTEST_ARGS ?=

.PHONY: all build demo test bench fuzz check asan abi32 format format-check layers clean

all: build

# The programs, libraries and tests (no benchmarks, no fuzzers).
build:
	@scripts/setup test
	@cmake --preset default >/dev/null
	@cmake --build build -j $(JOBS)

# Only what the demo runs.
demo:
	@scripts/setup demo
	@cmake --preset default >/dev/null
	@cmake --build build -j $(JOBS) --target demo_programs
	@scripts/demo

test: build
	@ctest --test-dir build -j $(JOBS) --output-on-failure $(CTEST_ARGS)

bench:
	@scripts/setup bench
	@cmake --preset default -DTW_BENCH=ON >/dev/null
	@cmake --build build -j $(JOBS) --target benchmarks
	@scripts/bench

# Runs every fuzz target for FUZZ_SECONDS each under ASan and UBSan.
FUZZ_SECONDS ?= 120
fuzz:
	@scripts/setup fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@scripts/fuzz build-fuzz $(FUZZ_SECONDS)

asan:
	@scripts/setup check
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan-qt.supp:print_suppressions=0 \
	  ctest --test-dir build-asan -j $(JOBS) --output-on-failure $(CTEST_ARGS)

# Configuring says whether the tests run natively or through qemu-i386.
abi32:
	@scripts/setup check
	@cmake --preset abi32
	@cmake --build build-32 -j $(JOBS)
	@ctest --test-dir build-32 -j $(JOBS) --output-on-failure $(CTEST_ARGS)

format:
	@scripts/format

format-check:
	@scripts/format --check

# Every include follows the table of allowed dependencies in CONTRIBUTING.md.
layers:
	@scripts/layers

# What CI adds after `make test`: formatting, the layers, the sanitizer build,
# the 32-bit build and a short fuzz run.
check: format-check layers asan abi32
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20

clean:
	rm -rf build build-asan build-32 build-fuzz
