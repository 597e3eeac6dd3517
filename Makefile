# Scopeline: `make run` builds and shows a bundled sample, `make test` builds and runs every test.
BUILD_DIR ?= build
WERROR ?= OFF
SANITIZE ?= OFF
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# ccache (when the build finds it) names sources relative to the checkout, so clones and worktrees in other
# folders reuse each other's objects.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
# The fuzz build (clang, libFuzzer, sanitizers), the clang-tidy configuration, and how long `make fuzz-run`
# runs each harness.
FUZZ_DIR ?= build-fuzz
TIDY_DIR ?= build-tidy
SECONDS ?= 60

.PHONY: all setup configure build tools test run bench format format-check tidy clean install package \
	fuzz fuzz-run fuzz-sweep

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DSCOPELINE_WERROR=$(WERROR) -DSCOPELINE_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what `make run` needs: the programs and the core they link.
tools: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target scopeline-wavegen scopeline-cli scopeline

# In a sanitizer build, third-party leaks are suppressed (tests/lsan.supp) and reports show their stacks.
test: build
	@cd $(BUILD_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# Generates a multi-channel sample recording with the wave generator and opens it in the application. Without
# a display the same view is rendered to a PNG by the command-line tool, and its path is printed.
run: tools
	@mkdir -p $(BUILD_DIR)/sample
	@$(BUILD_DIR)/tools/wavegen/scopeline-wavegen --sample $(BUILD_DIR)/sample/sample.sav
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(BUILD_DIR)/src/app/scopeline $(BUILD_DIR)/sample/sample.sav; \
	else \
		$(BUILD_DIR)/tools/cli/scopeline-cli info $(BUILD_DIR)/sample/sample.sav && \
		$(BUILD_DIR)/tools/cli/scopeline-cli render $(BUILD_DIR)/sample/sample.sav -o $(BUILD_DIR)/sample/sample.png && \
		echo "No display: the view of the sample is in $(BUILD_DIR)/sample/sample.png"; \
	fi

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

install: build
	@cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix $(PREFIX),)

# A Debian package of the programs, the DSP libraries and the desktop integration.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

format:
	@git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

# Fails when a tracked source file is not formatted as .clang-format says.
format-check: setup
	@git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror

# clang-tidy with the checks of .clang-tidy over the program's tracked C++ sources (src, tools, fuzz), on
# the compile commands of a clang configuration in TIDY_DIR (configured only, nothing is built); fails on
# any warning.
tidy: setup
	@CC=clang CXX=clang++ cmake -S . -B $(TIDY_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@scripts/tidy $(TIDY_DIR) $(JOBS)

# The libFuzzer harnesses of fuzz/ with their generated seed corpora, built with clang in FUZZ_DIR.
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DSCOPELINE_FUZZ=ON -DSCOPELINE_BENCH=OFF \
		-DSCOPELINE_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all

# Runs each harness for SECONDS seconds; fails on any finding (kept in FUZZ_DIR/fuzz/findings).
fuzz-run: fuzz
	@scripts/fuzz-run $(FUZZ_DIR) $(SECONDS)

# Truncations and bit flips of the seed files (every one in the first 256 bytes, then every 256th byte)
# through the user's path; fails on a crash or an input slower than 1 s.
fuzz-sweep: fuzz
	@scripts/fuzz-sweep $(FUZZ_DIR)

clean:
	@rm -rf $(BUILD_DIR)
