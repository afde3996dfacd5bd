# make run   installs what is missing, builds, and starts the window (or warps the example
#            program with velmora-cli where there is no display)
# make test  installs what is missing, builds, and runs every test through CTest: the window's
#            tests on the offscreen platform, the toolpath view's OpenGL tests under xvfb-run
#            (an X server in memory; tests/ui/with-display.sh starts it for them)
# make test-sanitize  the same with AddressSanitizer and UndefinedBehaviorSanitizer
# make test-release   the same in a Release build, as packagers build it
# make package        a Release build packed as a .deb in build-release/
# make fuzz           builds the libFuzzer targets with clang (build-fuzz/) and runs each for
#                     FUZZ_SECONDS (180) under AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz-short     the same for 20 seconds each, as CI runs it
# make format-check   checks that every C++ file is formatted as .clang-format says (clang-format-14)
# make format         formats every C++ file in place

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
RELEASE_DIR ?= build-release
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_TARGETS := fuzz_line_codec fuzz_number_format fuzz_program_reader fuzz_warp fuzz_random_programs fuzz_height_map
JOBS ?= $(shell nproc)
# WERROR=ON turns compiler warnings into errors (CI sets it).
WERROR ?= OFF

.PHONY: all deps build run test format format-check test-sanitize release test-release package bench fuzz-build fuzz fuzz-short clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=$(WERROR) -DVELMORA_BUILD_BENCH=OFF
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_WERROR=$(WERROR)
	cmake --build $(RELEASE_DIR) -j $(JOBS)

test-release: release
	cd $(RELEASE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

package: release
	cd $(RELEASE_DIR) && cpack

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; $$b; done
	@echo "== bench/peak_memory.sh"; bench/peak_memory.sh $(BUILD_DIR)

fuzz-build: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DVELMORA_FUZZ=ON -DVELMORA_BUILD_GUI=OFF -DVELMORA_BUILD_BENCH=OFF -DVELMORA_WERROR=$(WERROR)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	@scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-short:
	$(MAKE) fuzz FUZZ_SECONDS=20

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(RELEASE_DIR) $(FUZZ_DIR)

# The formatter is pinned by its Debian package: another version formats some lines otherwise.
CLANG_FORMAT ?= clang-format-14
CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h')

format-check: deps
	$(CLANG_FORMAT) --dry-run --Werror $(CXX_SOURCES)

format: deps
	$(CLANG_FORMAT) -i $(CXX_SOURCES)
