# One command sets a fresh machine up and does the job: `make test` or `make run`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-asan bench soak fuzz clean

all: build

deps:
	@scripts/install-deps

configure:
	@cmake -S . -B $(BUILD_DIR) -G Ninja >/dev/null

build: deps configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Sets the machine up, builds, and starts the game; ARGS go to it (`make run ARGS=--help`).
run: build
	@$(BUILD_DIR)/bin/clanktide $(ARGS)

# The format check first: a formatting difference fails the run like a failing test. A display test
# gets a second try: a virtual display that could not be started (displays raced for under load) is
# the machine's fault, not the game's; a real failure fails both tries.
test: build
	@scripts/check-format
	@ctest --test-dir $(BUILD_DIR) -L 'unit' --output-on-failure -j $(JOBS)
	@ctest --test-dir $(BUILD_DIR) -L 'display' --output-on-failure -j $(JOBS) --repeat until-pass:2

# The headless tests again with AddressSanitizer and UBSan, in a build folder of their own.
# The art tools that run while building drive the GL driver, whose allocations at exit are not ours to
# free; leaks are checked in the tests.
ASAN_DIR ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all" >/dev/null
	@ASAN_OPTIONS=detect_leaks=0 cmake --build $(ASAN_DIR) -j $(JOBS)
	@LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0 \
		ctest --test-dir $(ASAN_DIR) -L unit --output-on-failure -j $(JOBS)

bench: build
	@ctest --test-dir $(BUILD_DIR) -L bench --verbose

# 1,000 seeded headless matches (SOAK_SEED, SOAK_MATCHES pick others); not part of `make test`.
soak: build
	@SOAK_SEED=$(SOAK_SEED) SOAK_MATCHES=$(SOAK_MATCHES) ctest --test-dir $(BUILD_DIR) -L soak --verbose

# The project's libFuzzer targets, FUZZ_SECONDS each, one after another (not in CI), built with clang
# in a folder of their own. Crashes are kept in Tests/Fuzz/Reproducers/<target>/ (make test replays
# them), new inputs in $(FUZZ_DIR)/corpus/<target>/.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= preferences image wave font polygon flame sweep gltf hdr coachreply keyfile
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCLANKTIDE_FUZZ=ON \
		-DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all" >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target ClanktideFuzzers
	@scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	@rm -rf $(BUILD_DIR)
