# One command sets a fresh machine up and does the job: `make test` or `make run`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test test-asan bench clean

all: build

deps:
	@scripts/install-deps

configure:
	@cmake -S . -B $(BUILD_DIR) -G Ninja >/dev/null

build: deps configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The format check first: a formatting difference fails the run like a failing test.
test: build
	@scripts/check-format
	@ctest --test-dir $(BUILD_DIR) -L 'unit|display' --output-on-failure -j $(JOBS)

# The headless tests again with AddressSanitizer and UBSan, in a build folder of their own.
ASAN_DIR ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all" >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
		ctest --test-dir $(ASAN_DIR) -L unit --output-on-failure -j $(JOBS)

bench: build
	@ctest --test-dir $(BUILD_DIR) -L bench --verbose

clean:
	@rm -rf $(BUILD_DIR)
