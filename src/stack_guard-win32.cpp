// SPDX-License-Identifier: MIT
// The stack protector's guard and its failure on Windows, in place of the
// compiler's runtime for them, which draws the guard from the system's
// cryptographic provider and so loads it at every start. The guard is
// seeded as the system's own compilers seed their cookie, from what changes
// from one run to the next: the time, the process and thread ids, the tick
// count and the performance counter, all from kernel32, which every program
// has loaded; and the address of the guard itself, which differs from run to
// run where the system moves images.
//
// This file is compiled without the stack protector: the seeding changes
// the guard, which a protected function still running would find changed.
#include <windows.h>

#include <cstdint>

extern "C" {

// What the compiler's checks compare against: a nonzero value until seeded.
std::uintptr_t __stack_chk_guard = 0x5ac3e1d7;

// Called by a protected function whose guard was overwritten: the stack is
// not to be trusted, so the process ends at once, with no handler run.
[[noreturn]] void __stack_chk_fail() {
  static const char kMessage[] = "velmora: stack smashing detected\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), kMessage, sizeof kMessage - 1, &written, nullptr);
  TerminateProcess(GetCurrentProcess(), 3);
  for (;;) {
  }
}

}  // extern "C"

namespace {

// Before any of the program's code runs: the runtime runs the constructors
// one after another from its start-up code, which is not protected.
[[gnu::constructor]] void seedStackGuard() {
  FILETIME time;
  GetSystemTimeAsFileTime(&time);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  std::uint64_t seed = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  seed ^= static_cast<std::uint64_t>(counter.QuadPart);
  seed ^= std::uint64_t{GetCurrentProcessId()} << 32;
  seed ^= GetCurrentThreadId();
  seed ^= std::uint64_t{GetTickCount()} << 16;
  seed ^= reinterpret_cast<std::uintptr_t>(&__stack_chk_guard);
  // Folded to the guard's size.
  const auto guard =
      static_cast<std::uintptr_t>(sizeof(std::uintptr_t) < 8 ? seed ^ (seed >> 32) : seed);
  if (guard != 0) {
    __stack_chk_guard = guard;
  }
}

}  // namespace
