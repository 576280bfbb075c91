# SPDX-License-Identifier: MIT
# Cross-builds a static Linux program with Debian's cross compiler for
# VELMORA_CROSS_TRIPLE (aarch64-linux-gnu, i686-linux-gnu, ...), each target
# with its own compiler's default flags, as Debian builds for it. Tests run
# the program under qemu-VELMORA_CROSS_QEMU-static.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_CROSS_TRIPLE VELMORA_CROSS_QEMU)
if(NOT VELMORA_CROSS_TRIPLE OR NOT VELMORA_CROSS_QEMU)
  message(FATAL_ERROR "set VELMORA_CROSS_TRIPLE and VELMORA_CROSS_QEMU")
endif()

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${VELMORA_CROSS_TRIPLE}")
set(CMAKE_CXX_COMPILER ${VELMORA_CROSS_TRIPLE}-g++)

# Statically linked, so that qemu-user runs it without the target's
# libraries (GCC then links no position-independent executable).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

find_program(VELMORA_QEMU_PROGRAM qemu-${VELMORA_CROSS_QEMU}-static)
if(VELMORA_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU_PROGRAM})
endif()
