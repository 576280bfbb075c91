// SPDX-License-Identifier: MIT
// Loaded into the program by a test (LD_PRELOAD) to widen a race: a poll of
// standard input that would not wait (a timeout of 0, a look for input
// typed ahead) waits up to two seconds for that input instead. What the
// test types while the program looks is then always there when it looks.
#include <dlfcn.h>
#include <poll.h>

#include <cstddef>

namespace {

using Poll = int (*)(pollfd*, nfds_t, int);

int widenedPoll(pollfd* descriptors, nfds_t count, int timeout) {
  static const Poll next = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
  if (timeout == 0 && count == 1 && descriptors[0].fd == 0 &&
      (descriptors[0].events & POLLIN) != 0) {
    timeout = 2000;
  }
  return next(descriptors, count, timeout);
}

}  // namespace

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout) {
  return widenedPoll(descriptors, count, timeout);
}

// The fortified form, which _FORTIFY_SOURCE builds call.
extern "C" int __poll_chk(pollfd* descriptors, nfds_t count, int timeout, std::size_t) {
  return widenedPoll(descriptors, count, timeout);
}
