# Thin wrapper around CMake; see README.md.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= 2
CMAKE_FLAGS ?=
# ON also builds the benchmark in $(BUILD) (CI keeps it compiling that way)
BENCH ?= OFF

.PHONY: all deps configure build run test bench fuzz sanitize format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DGILDORA_BENCH=$(BENCH) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/gildora ]; then $(BUILD)/gildora; else $(BUILD)/gildora-cli --help; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DGILDORA_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS) --target gildora_bench
	build-bench/gildora_bench $(BENCH_ARGS)

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGILDORA_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (clang only).
fuzz: deps
	@CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGILDORA_FUZZ=ON -DGILDORA_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target gildora_fuzz

# Formats the sources with the project's .clang-format.
format:
	@find src tests bench fuzz handbook \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

# The Debian package (CPack's DEB generator), written to $(BUILD)/.
.PHONY: deb
deb: build
	cd $(BUILD) && cpack -G DEB

# The README's picture of the main window (docs/hauptfenster.png), taken like
# the handbook's pictures by gildora_screenshots on its demo club.
.PHONY: screenshots
screenshots: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gildora_screenshots
	$(BUILD)/gildora_screenshots $(BUILD)/screenshots --readme docs/hauptfenster.png

clean:
	rm -rf $(BUILD) build-bench build-asan build-fuzz
