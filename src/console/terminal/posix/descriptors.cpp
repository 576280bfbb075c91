// SPDX-License-Identifier: MIT
// Standard input and output as descriptors. A parent may have left them
// non-blocking, so that a read or write that would wait fails with EAGAIN
// instead: the wait happens here, in poll, without a busy loop. A signal
// handler's writes are non-blocking while they are bounded, with their
// wait in poll up to the bound's end.
#include "console/terminal/posix/descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

// The signal handlers' bound on their writes: how deep the handlers are
// nested, standard output's flags before the outermost made it
// non-blocking, and the bound's end.
struct WriteBound {
  volatile sig_atomic_t depth = 0;
  int flags = -1;
  timespec start = {};
  int milliseconds = 0;
};
WriteBound bound;

// Output held back, read by the signal handlers: the bytes are copied
// before the size that covers them is set, and the size is taken before
// they are written. A stop that lands within an append may show the bytes
// held before it twice when the run continues.
struct HeldOutput {
  char data[1 << 16];
  volatile sig_atomic_t size = 0;
};
HeldOutput held;

bool wouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until `fd` can be read or written, within the handlers' bound
// while there is one. False with errno set when poll itself fails, or
// with EAGAIN when the bound is over.
bool waitFor(int fd, short events) {
  pollfd descriptor = {fd, events, 0};
  for (;;) {
    int timeout = -1;
    if (bound.depth > 0) {
      const long left = bound.milliseconds - millisecondsSince(bound.start);
      if (left <= 0) {
        errno = EAGAIN;
        return false;
      }
      timeout = static_cast<int>(left);
    }
    if (poll(&descriptor, 1, timeout) >= 0) {
      return true;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

bool writeFully(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && wouldBlock(errno)) {
      if (!waitFor(STDOUT_FILENO, POLLOUT)) {
        return false;
      }
      continue;
    }
    if (written <= 0) {
      if (written == 0) {
        errno = EIO;
      }
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void writeAllOut(std::string_view text) {
  writeHeldOutput();
  writeFully(text.data(), text.size());
}

void boundWrites(int milliseconds) {
  if (bound.depth++ > 0) {
    return;
  }
  clock_gettime(CLOCK_MONOTONIC, &bound.start);
  bound.milliseconds = milliseconds;
  bound.flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (bound.flags >= 0 && (bound.flags & O_NONBLOCK) == 0) {
    fcntl(STDOUT_FILENO, F_SETFL, bound.flags | O_NONBLOCK);
  }
}

void unboundWrites() {
  if (--bound.depth == 0) {
    endWriteBounds();
  }
}

void endWriteBounds() {
  if (bound.flags >= 0 && (bound.flags & O_NONBLOCK) == 0) {
    fcntl(STDOUT_FILENO, F_SETFL, bound.flags);
  }
}

bool writeHeldOutput() {
  const std::size_t size = static_cast<std::size_t>(held.size);
  held.size = 0;
  return writeFully(held.data, size);
}

bool writeOut(std::string_view text, bool hold) {
  const std::size_t size = static_cast<std::size_t>(held.size);
  if (size == 0 && !hold) {
    return writeFully(text.data(), text.size());
  }
  if (size + text.size() > sizeof held.data) {
    if (!writeHeldOutput()) {
      return false;
    }
    if (hold && text.size() <= sizeof held.data) {
      std::memcpy(held.data, text.data(), text.size());
      held.size = static_cast<sig_atomic_t>(text.size());
      return true;
    }
    return writeFully(text.data(), text.size());
  }
  std::memcpy(held.data + size, text.data(), text.size());
  held.size = static_cast<sig_atomic_t>(size + text.size());
  return hold || writeHeldOutput();
}

long readStandardInput(char* data, long size) {
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, data, static_cast<size_t>(size));
    if (count >= 0) {
      return static_cast<long>(count);
    }
    if (errno == EINTR) {
      continue;
    }
    if (!wouldBlock(errno) || !waitFor(STDIN_FILENO, POLLIN)) {
      return -1;
    }
  }
}

bool standardInputReady() {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&input, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // An error of poll's own is left for the read to report.
  return ready != 0;
}

bool outputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

bool inputIsOutputTerminal() {
  struct stat input;
  struct stat output;
  return isatty(STDIN_FILENO) == 1 && fstat(STDIN_FILENO, &input) == 0 &&
         fstat(STDOUT_FILENO, &output) == 0 && input.st_rdev == output.st_rdev;
}

int queryWindowWidth() {
  winsize size;
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

int queryWindowHeight() {
  winsize size;
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}
