# SPDX-License-Identifier: MIT
# Builds through the CMake presets. WERROR=1 turns warnings into errors.
PRESET ?= dev
CMAKE_FLAGS := $(if $(filter 1 ON on true,$(WERROR)),-DCMAKE_COMPILE_WARNING_AS_ERROR=ON,-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF)

# The tests are configured, and their packages installed, only for the
# targets that run them: make build builds the program alone.
TESTS ?= OFF
test: TESTS := ON
install package: PRESET := release

# make install: GNU conventions, DESTDIR for staged installs.
PREFIX ?= /usr/local

FUZZ_SECONDS ?= 60

# Tests run in parallel, one per processor.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test man install uninstall windows test-windows test-libcxx test-sanitize fuzz bench bench-libcxx bench-windows package lint-package format-check man-check clean

all: build

deps:
	@tools/install-deps $(if $(filter OFF,$(TESTS)),--build-only) $(PACKAGES)

build: deps
	cmake --preset $(PRESET) $(CMAKE_FLAGS) -DBUILD_TESTING=$(TESTS) >/dev/null
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/velmora

test: build
	ctest --preset $(PRESET) --parallel $(JOBS)

# The manual page, as configured for this build, read with man.
man: PACKAGES := man-db
man: deps
	cmake --preset $(PRESET) $(CMAKE_FLAGS) -DBUILD_TESTING=$(TESTS) >/dev/null
	man -l build/$(PRESET)/velmora.1

# Folders are made with the usual permissions, whatever the umask.
install: build
	umask 022 && DESTDIR="$(DESTDIR)" cmake --install build/$(PRESET) --prefix "$(PREFIX)"

# Removes every file that the last make install (or cmake --install) put in
# place, and the folders it made once they are empty, as recorded in
# build/release/install_record.txt; DESTDIR as for that install.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -P cmake/uninstall.cmake build/release/install_record.txt

# The 32-bit Windows program, cross-built with MinGW-w64; make package then
# also makes its zip.
windows: PACKAGES := g++-mingw-w64-i686
windows: PRESET := windows
windows: build

# Every test again in another build, each with the packages it needs:
#   test-windows   the 32-bit Windows program, its transcripts under Wine
#   test-libcxx    clang++ on libc++
#   test-sanitize  AddressSanitizer and UndefinedBehaviorSanitizer
test-windows: PACKAGES := g++-mingw-w64-i686 wine wine32
test-libcxx: PACKAGES := clang libc++-14-dev libc++abi-14-dev
test-sanitize: PACKAGES := clang libclang-rt-14-dev
test-windows test-libcxx test-sanitize: test-%:
	@tools/install-deps $(PACKAGES)
	cmake --preset $* $(CMAKE_FLAGS) -DBUILD_TESTING=ON >/dev/null
	cmake --build --preset $*
	ctest --preset $* --parallel $(JOBS)

# The program cross-built for arm64, armhf, i386, ppc64el, s390x, mips64el
# and riscv64 (static, Debian's cross compilers), all at once: transcripts,
# tests on pipes and generated passes compared with this machine's program,
# under qemu-user.
.PHONY: test-architectures
test-architectures:
	tools/test-architectures -j $(JOBS) $(CMAKE_FLAGS)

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

# The Windows programs under Wine, net of Wine's start-up.
bench-windows:
	@tools/install-deps --build-only g++-mingw-w64-i686 wine wine32
	cmake --preset bench-windows $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset bench-windows
	bench/wine build/bench-windows

# The Debian package, and the Windows zip when the Windows build is there,
# each named with the project's version (a package of an earlier version is
# removed first). Both are reproducible: their files carry the time of the
# changelog's last entry, unless SOURCE_DATE_EPOCH says otherwise, and the
# permissions that umask 022 gives, as dpkg-buildpackage sets it; the zip's
# times are in UTC. tools/check-zip checks the zip.
package: PACKAGES := dpkg-dev file
package: build
	rm -f build/release/package/velmora_*.deb build/windows/package/velmora-*.zip
	umask 022; export SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(dpkg-parsechangelog -l packaging/debian/changelog -STimestamp)}; \
	(cd build/release && cpack) && \
	if [ -f build/windows/CPackConfig.cmake ]; then \
	  cmake --build --preset windows && cd build/windows && cpack; fi

# The Debian package as lintian sees it: no error and no warning.
lint-package: package
	@tools/install-deps --build-only lintian
	lintian --pedantic --display-info --fail-on error,warning build/release/package/velmora_*.deb

# The sources follow .clang-format. No source file listed (git missing,
# or no git clone) is a failure, not a pass.
format-check:
	@tools/install-deps clang-format git
	@files=$$(git ls-files '*.c' '*.cpp' '*.h') && [ -n "$$files" ] || \
	  { echo "format-check: git lists no source file to check" >&2; exit 1; }; \
	clang-format --dry-run -Werror $$files && \
	  echo "format-check: $$(echo "$$files" | wc -l) files follow .clang-format"

# The manual page, as configured with the release's version and date:
# neither mandoc nor groff (its tables laid out by tbl) has anything to warn
# of, and man at 80 columns neither, nor writes a line wider.
man-check:
	@tools/install-deps mandoc groff-base man-db
	cmake --preset $(PRESET) >/dev/null
	mandoc -Tlint -W style build/$(PRESET)/velmora.1
	@warnings=$$(groff -t -man -ww -z build/$(PRESET)/velmora.1 2>&1); \
	  if [ -n "$$warnings" ]; then echo "$$warnings" >&2; exit 1; fi
	@page=$$(LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l build/$(PRESET)/velmora.1 2>&1) || \
	  { echo "$$page" >&2; exit 1; }; \
	  wide=$$(echo "$$page" | grep -e '^warning' -e '^[a-z]*: <standard input>' -e '.\{81\}'); \
	  if [ -n "$$wide" ]; then echo "man at 80 columns:" >&2; echo "$$wide" >&2; exit 1; fi

clean:
	rm -rf build
