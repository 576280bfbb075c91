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
// read by the handlers. What is held changes hands in single atomic steps,
// so that no byte of it is written twice or lost, wherever a handler lands.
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

// Appends `text` to what is held, where it fits: false where it does not.
// A handler may take what is held at any moment: the bytes are copied after
// it, and the size that covers them is set only if nothing was taken
// meanwhile; else they are copied again where what is held now ends.
bool holdToo(std::string_view text) {
  std::size_t at = output.heldSize.load();
  for (;;) {
    if (at + text.size() > sizeof output.held) {
      return false;
    }
    std::memcpy(output.held + at, text.data(), text.size());
    if (output.heldSize.compare_exchange_strong(at, at + text.size())) {
      return true;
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
  // Taken whole in one step: a handler that lands while it is written
  // finds nothing held, and writes none of it again.
  const std::size_t size = output.heldSize.exchange(0);
  return writeFully(output.held, size);
}

bool writeOut(std::string_view text, bool hold) {
  if (!hold && output.heldSize.load() == 0) {
    return writeFully(text.data(), text.size());
  }
  if (holdToo(text)) {
    return hold || writeHeldOutput();
  }
  if (!writeHeldOutput()) {
    return false;
  }
  if (hold && holdToo(text)) {
    return true;
  }
  return writeFully(text.data(), text.size());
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
