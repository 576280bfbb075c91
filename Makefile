# Builds through the CMake presets. WERROR=1 turns warnings into errors.
PRESET ?= dev
CMAKE_FLAGS := $(if $(filter 1 ON on true,$(WERROR)),-DCMAKE_COMPILE_WARNING_AS_ERROR=ON,-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF)

FUZZ_SECONDS ?= 60

.PHONY: all deps build run test test-windows test-libcxx test-sanitize fuzz bench bench-libcxx package format-check man-check clean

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

# Every test again in another build, each with the packages it needs:
#   test-windows   the 32-bit Windows program, its transcripts under Wine
#   test-libcxx    clang++ on libc++
#   test-sanitize  AddressSanitizer and UndefinedBehaviorSanitizer
test-windows: PACKAGES := g++-mingw-w64-i686 wine wine32
test-libcxx: PACKAGES := clang libc++-14-dev libc++abi-14-dev
test-sanitize: PACKAGES := clang libclang-rt-14-dev
test-windows test-libcxx test-sanitize: test-%:
	@tools/install-deps $(PACKAGES)
	cmake --preset $* $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $*
	ctest --preset $*

# The whole program under libFuzzer for FUZZ_SECONDS.
fuzz:
	@tools/install-deps clang libclang-rt-14-dev
	tools/fuzz $(FUZZ_SECONDS)

# Throughput, memory, start-up and latency against a baseline program;
# bench-libcxx does it on libc++ and compares with the libstdc++ build.
bench:
	@tools/install-deps time valgrind
	cmake --preset bench $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset bench
	bench/run build/bench

bench-libcxx:
	@tools/install-deps time valgrind strace clang libc++-14-dev libc++abi-14-dev
	cmake --preset bench $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset bench
	cmake --preset bench-libcxx $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset bench-libcxx
	bench/run build/bench-libcxx build/bench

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

# The manual page: neither mandoc nor groff has anything to warn of.
man-check:
	@tools/install-deps mandoc groff-base
	mandoc -Tlint -W style doc/velmora.1
	@warnings=$$(groff -man -ww -z doc/velmora.1 2>&1); \
	  if [ -n "$$warnings" ]; then echo "$$warnings" >&2; exit 1; fi

clean:
	rm -rf build
