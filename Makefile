# The two commands of the README: `make run` and `make check`.
JOBS    ?= $(shell nproc)
BUILD   ?= build
FUZZ_SECONDS ?= 30

export ASAN_OPTIONS  = detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS  = suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1

.PHONY: all deps build build-program run check check-includes check-format check-commits test test-asan fuzz bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/main/CMakeCache.txt:
	cmake -S . -B $(BUILD)/main -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/main/CMakeCache.txt
	cmake --build $(BUILD)/main -j $(JOBS)

build-program: deps $(BUILD)/main/CMakeCache.txt
	cmake --build $(BUILD)/main -j $(JOBS) --target lumora

run: build-program
	@scripts/run-lumora $(BUILD)/main

check-includes:
	@tools/check-includes .

check-format: deps
	@tools/check-format

check-commits:
	@tools/check-commits

test: build
	cd $(BUILD)/main && ctest -j $(JOBS) --output-on-failure

test-asan: deps
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=ON -DLUMORA_BENCH=OFF
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ctest -j $(JOBS) --output-on-failure

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=Debug -DLUMORA_FUZZ=ON -DLUMORA_BENCH=OFF
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_targets
	scripts/run-fuzzers $(BUILD)/fuzz $(FUZZ_SECONDS)

check: check-includes check-format check-commits test test-asan fuzz

bench: build
	cmake --build $(BUILD)/main -j $(JOBS) --target run_benchmarks

clean:
	rm -rf $(BUILD)
