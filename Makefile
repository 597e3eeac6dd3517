# Scopeline: `make run` builds and shows a bundled sample, `make test` builds and runs every test.
BUILD_DIR ?= build
WERROR ?= OFF
SANITIZE ?= OFF
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup configure build tools test run bench format clean

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DSCOPELINE_WERROR=$(WERROR) -DSCOPELINE_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what `make run` needs: the tools and the core they link.
tools: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target scopeline-wavegen scopeline-cli

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Generates a multi-channel sample with the wave generator and shows what Scopeline reads from it.
run: tools
	@mkdir -p $(BUILD_DIR)/sample
	@$(BUILD_DIR)/tools/wavegen/scopeline-wavegen --sample $(BUILD_DIR)/sample/sample.sav
	@$(BUILD_DIR)/tools/cli/scopeline-cli info $(BUILD_DIR)/sample/sample.sav

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
