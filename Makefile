# One command sets a fresh machine up and does the job: `make test` or `make run`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test bench clean

all: build

deps:
	@scripts/install-deps

configure:
	@cmake -S . -B $(BUILD_DIR) -G Ninja >/dev/null

build: deps configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) -L 'unit|display' --output-on-failure -j $(JOBS)

bench: build
	@ctest --test-dir $(BUILD_DIR) -L bench --verbose

clean:
	@rm -rf $(BUILD_DIR)
