# The two commands a newcomer needs: `make run` and `make test`.
JOBS      ?= $(shell nproc)
BUILD     ?= build
CMAKE_GEN := -G Ninja

.PHONY: all deps build test test-asan test-tsan bench fuzz run clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBX_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Builds, then runs the demo: bundles, local update server and CDN, the client headless.
run: build
	@bash scripts/run-demo.sh $(BUILD) $(RUN_SECONDS)

RUN_SECONDS ?= 6

test: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --no-tests=error

test-asan: deps
	@cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DBX_SANITIZE=ON -DBX_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan -j $(JOBS) --output-on-failure --no-tests=error

test-tsan: deps
	@cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBX_TSAN=ON -DBX_BENCH=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j $(JOBS) --output-on-failure --no-tests=error -L tsan

bench: deps
	@cmake -S . -B build-release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBX_TESTS=OFF >/dev/null
	@cmake --build build-release -j $(JOBS)
	@for b in build-release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# Every fuzz target for FUZZ_SECONDS (or FUZZ_RUNS executions), FUZZ_JOBS at a time; fails
# when a target finds something and leaves the reproducer (see fuzz/run-fuzz.sh).
FUZZ_SECONDS ?= 20
FUZZ_JOBS    ?= 1
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBX_FUZZ=ON -DBX_TESTS=OFF -DBX_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_JOBS=$(FUZZ_JOBS) bash fuzz/run-fuzz.sh build-fuzz $(FUZZ_TARGETS)

clean:
	rm -rf build build-asan build-tsan build-release build-fuzz
