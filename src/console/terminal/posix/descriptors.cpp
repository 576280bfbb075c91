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

#include "console/terminal/posix/handler_state.h"

namespace {

// Output held back, and the signal handlers' bound on their writes, all
// read by the handlers. The held bytes are copied before the size that
// covers them is set, and the size is taken before they are written. A
// stop that lands within an append may show the bytes held before it
// twice when the run continues.
HandlerState::Output& output = handlerState.output;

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
    if (output.boundDepth > 0) {
      const long left = output.boundMilliseconds - millisecondsSince(output.boundStart);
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
  if (output.boundDepth++ > 0) {
    return;
  }
  clock_gettime(CLOCK_MONOTONIC, &output.boundStart);
  output.boundMilliseconds = milliseconds;
  output.flagsBeforeBound = fcntl(STDOUT_FILENO, F_GETFL);
  if (output.flagsBeforeBound >= 0 && (output.flagsBeforeBound & O_NONBLOCK) == 0) {
    fcntl(STDOUT_FILENO, F_SETFL, output.flagsBeforeBound | O_NONBLOCK);
  }
}

void unboundWrites() {
  if (--output.boundDepth == 0) {
    endWriteBounds();
  }
}

void endWriteBounds() {
  if (output.flagsBeforeBound >= 0 && (output.flagsBeforeBound & O_NONBLOCK) == 0) {
    fcntl(STDOUT_FILENO, F_SETFL, output.flagsBeforeBound);
  }
}

bool writeHeldOutput() {
  const std::size_t size = static_cast<std::size_t>(output.heldSize);
  output.heldSize = 0;
  return writeFully(output.held, size);
}

bool writeOut(std::string_view text, bool hold) {
  const std::size_t size = static_cast<std::size_t>(output.heldSize);
  if (size == 0 && !hold) {
    return writeFully(text.data(), text.size());
  }
  if (size + text.size() > sizeof output.held) {
    if (!writeHeldOutput()) {
      return false;
    }
    if (hold && text.size() <= sizeof output.held) {
      std::memcpy(output.held, text.data(), text.size());
      output.heldSize = static_cast<sig_atomic_t>(text.size());
      return true;
    }
    return writeFully(text.data(), text.size());
  }
  std::memcpy(output.held + size, text.data(), text.size());
  output.heldSize = static_cast<sig_atomic_t>(size + text.size());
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
