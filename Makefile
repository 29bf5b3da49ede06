# Two entry points: `make run` sets up, builds and starts the stand-alone; `make test` sets up,
# builds and runs the whole test suite. For Windows: `make windows` cross-builds the VST3 and the
# stand-alone, `make test-windows` tests them under Wine, `make dist` packs both systems' builds.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
WINDOWS_BUILD_DIR ?= build-windows
# The libraries the Windows build needs that Debian ships only for Linux, built once and kept here.
WINDOWS_DEPS ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/vesk/mingw-w64

.PHONY: setup configure build run test clean windows test-windows dist

setup:
	bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	bash scripts/run-standalone.sh $(BUILD_DIR)

test: build
	bash scripts/run-tests.sh $(BUILD_DIR)

windows:
	bash scripts/setup.sh windows
	bash scripts/windows/build-deps.sh $(WINDOWS_DEPS)
	cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVESK_WINDOWS_DEPS=$(WINDOWS_DEPS) \
		-DVESK_LINUX_BUILD_DIR=$(abspath $(BUILD_DIR))
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

# The Windows plug-in's output is compared with the Linux renderer's: both builds are needed.
test-windows: build windows
	bash scripts/windows/run-tests.sh $(WINDOWS_BUILD_DIR)

dist: build windows
	bash scripts/dist.sh $(BUILD_DIR) $(WINDOWS_BUILD_DIR) dist

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR)
