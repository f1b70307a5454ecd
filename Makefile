# Two commands do everything: `make run` and `make test` (see README.md).
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
GENERATOR  := -G Ninja

.PHONY: all setup configure build layers test unit fuzz run bench format clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Includes point from higher folders to lower ones only (see scripts/check-layers).
layers:
	@bash scripts/check-layers

# The layer check, unit, GUI (offscreen) and process tests, then a short run of every fuzzer.
test: layers build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@$(MAKE) --no-print-directory fuzz

unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DKN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Builds only the programs and what they carry (the target kn_programs); `make test` builds the rest.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kn_programs
	@bash scripts/run-editor $(BUILD)

bench: setup
	@cmake -S . -B $(BENCH_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKN_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bash scripts/run-benchmarks $(BENCH_BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
