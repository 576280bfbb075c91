// SPDX-License-Identifier: MIT
// Loaded into the program by the pty tests (LD_PRELOAD), to see what it
// waits for without a clock that a busy machine stretches, and to widen a
// race:
//   POLL_SHIM_LOG=FILE  each poll (its start, on the monotonic clock in ns,
//                       its timeout in ms and its result), each read of
//                       standard input and each write to standard output
//                       (their counts), a line each, appended to FILE;
//   POLL_SHIM_AHEAD=1   a poll of standard input that would not wait (a
//                       timeout of 0, a look for input typed ahead) waits up
//                       to two seconds for that input instead: what a test
//                       types while the program looks is always there then.
//   POLL_SHIM_PATIENT=1 a wait of at most 50 ms (for the terminal's replies)
//                       lasts up to two seconds instead, unless input comes:
//                       for tests whose terminal replies at once, on a
//                       machine so busy that "at once" may take longer.
//   POLL_SHIM_NO_MEMORY=N once the reads of standard input have given the
//                       program N bytes or more in all, every allocation
//                       fails, as where memory has run out.
//   POLL_SHIM_STOP_AT=N the program sends itself SIGTSTP once, just after
//                       its Nth change of the terminal's mode (tcsetattr):
//                       a stop that lands while a stop's handler shows the
//                       terminal again after a continue.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Poll = int (*)(pollfd*, nfds_t, int);
using Read = ssize_t (*)(int, void*, size_t);
using Write = ssize_t (*)(int, const void*, size_t);

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int logDescriptor() {
  static const int descriptor = [] {
    const char* path = std::getenv("POLL_SHIM_LOG");
    return path == nullptr ? -1 : open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }();
  return descriptor;
}

void note(const char* format, long long a, long long b = 0, long long c = 0) {
  if (logDescriptor() < 0) {
    return;
  }
  static const Write write = next<Write>("write");
  char line[96];
  const int size = std::snprintf(line, sizeof line, format, a, b, c);
  if (size > 0) {
    write(logDescriptor(), line, static_cast<size_t>(size));
  }
}

long long nowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

int watchedPoll(pollfd* descriptors, nfds_t count, int timeout) {
  static const Poll poll = next<Poll>("poll");
  static const bool ahead = std::getenv("POLL_SHIM_AHEAD") != nullptr;
  static const bool patient = std::getenv("POLL_SHIM_PATIENT") != nullptr;
  if (ahead && timeout == 0 && count == 1 && descriptors[0].fd == 0 &&
      (descriptors[0].events & POLLIN) != 0) {
    timeout = 2000;
  }
  if (patient && timeout > 0 && timeout <= 50) {
    timeout = 2000;
  }
  const long long start = nowNanoseconds();
  const int result = poll(descriptors, count, timeout);
  note("poll %lld %lld %lld\n", start, timeout, result);
  return result;
}

// Set by POLL_SHIM_NO_MEMORY's read.
bool memoryGone = false;

ssize_t watchedRead(int descriptor, void* data, size_t size) {
  static const Read read = next<Read>("read");
  static const char* noMemory = std::getenv("POLL_SHIM_NO_MEMORY");
  const ssize_t result = read(descriptor, data, size);
  if (descriptor == 0) {
    note("read %lld\n", result);
    static long total = 0;
    total += result > 0 ? result : 0;
    memoryGone = noMemory != nullptr && total >= std::atol(noMemory);
  }
  return result;
}

ssize_t watchedWrite(int descriptor, const void* data, size_t size) {
  static const Write write = next<Write>("write");
  const ssize_t result = write(descriptor, data, size);
  if (descriptor == 1) {
    note("write %lld\n", result);
  }
  return result;
}

int watchedSetMode(int descriptor, int when, const termios* mode) {
  using SetMode = int (*)(int, int, const termios*);
  static const SetMode setMode = next<SetMode>("tcsetattr");
  static const char* stopAt = std::getenv("POLL_SHIM_STOP_AT");
  static int changes = 0;
  const int result = setMode(descriptor, when, mode);
  if (stopAt != nullptr && ++changes == std::atoi(stopAt)) {
    kill(getpid(), SIGTSTP);
  }
  return result;
}

}  // namespace

// The C library's own allocator, reached without dlsym, which allocates.
extern "C" void* __libc_malloc(size_t size);

extern "C" void* malloc(size_t size) {
  return memoryGone ? nullptr : __libc_malloc(size);
}

extern "C" int tcsetattr(int descriptor, int when, const termios* mode) {
  return watchedSetMode(descriptor, when, mode);
}

// The plain functions, and the fortified forms that _FORTIFY_SOURCE builds
// call.
extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout) {
  return watchedPoll(descriptors, count, timeout);
}

extern "C" int __poll_chk(pollfd* descriptors, nfds_t count, int timeout, size_t) {
  return watchedPoll(descriptors, count, timeout);
}

extern "C" ssize_t read(int descriptor, void* data, size_t size) {
  return watchedRead(descriptor, data, size);
}

extern "C" ssize_t __read_chk(int descriptor, void* data, size_t size, size_t) {
  return watchedRead(descriptor, data, size);
}

extern "C" ssize_t write(int descriptor, const void* data, size_t size) {
  return watchedWrite(descriptor, data, size);
}
