# Builds through the CMake presets. WERROR=1 turns warnings into errors.
PRESET ?= dev
CMAKE_FLAGS := $(if $(filter 1 ON on true,$(WERROR)),-DCMAKE_COMPILE_WARNING_AS_ERROR=ON,-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF)

.PHONY: all deps build run test clean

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

clean:
	rm -rf build
