# Builds through the CMake presets. WERROR=1 turns warnings into errors.
PRESET ?= dev
CMAKE_FLAGS := $(if $(filter 1 ON on true,$(WERROR)),-DCMAKE_COMPILE_WARNING_AS_ERROR=ON,-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF)

WINDOWS_PACKAGES := g++-mingw-w64-i686 wine wine32
LIBCXX_PACKAGES := clang libc++-14-dev libc++abi-14-dev

FUZZ_SECONDS ?= 60

.PHONY: all deps build run test test-windows test-libcxx test-sanitize fuzz bench package format-check clean

all: build

deps:
	@tools/install-deps

build: deps
	cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/velmora

test: build
	ctest --preset $(PRESET)

# The 32-bit Windows program, cross-built and its transcripts run under Wine.
test-windows:
	@tools/install-deps $(WINDOWS_PACKAGES)
	cmake --preset windows $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset windows
	ctest --preset windows

# Every test again with clang++ on libc++.
test-libcxx:
	@tools/install-deps $(LIBCXX_PACKAGES)
	cmake --preset libcxx $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset libcxx
	ctest --preset libcxx

# Every test with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	@tools/install-deps clang libclang-rt-14-dev
	cmake --preset sanitize $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset sanitize
	ctest --preset sanitize

# The whole program under libFuzzer for FUZZ_SECONDS.
fuzz:
	@tools/install-deps clang libclang-rt-14-dev
	tools/fuzz $(FUZZ_SECONDS)

# Throughput, memory, start-up and latency against a baseline program.
bench:
	@tools/install-deps time valgrind
	cmake --preset bench $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset bench
	bench/run build/bench

# The Debian package, and the Windows zip when the Windows build is there.
package:
	@tools/install-deps dpkg-dev
	cmake --preset release $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset release
	cd build/release && cpack
	if [ -f build/windows/CPackConfig.cmake ]; then \
	  cmake --build --preset windows && cd build/windows && cpack; fi

# The sources follow .clang-format.
format-check:
	@tools/install-deps clang-format
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
