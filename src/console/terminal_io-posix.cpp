// SPDX-License-Identifier: MIT
// POSIX standard input and output as descriptors: reads and writes retried
// when a signal interrupts them or a non-blocking descriptor is not ready;
// at a terminal whose answers the program edits, the edited answers.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "console/line_view.h"
#include "console/terminal-posix.h"
#include "console/terminal.h"

void unblockSignal(int signalNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

namespace {

bool wouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until `fd` can be read or written. A parent may have left the
// descriptor non-blocking, so a read or write that would wait fails with
// EAGAIN instead: the wait happens here, without a busy loop. False with
// errno set when poll itself fails.
bool waitFor(int fd, short events) {
  pollfd descriptor = {fd, events, 0};
  for (;;) {
    if (poll(&descriptor, 1, -1) >= 0) {
      return true;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

// Writes all `size` bytes, retrying short and interrupted writes; false with
// errno set when a write fails. Safe in a signal handler.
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

// What the program wrote since its last line end, where rows are filled.
constexpr std::size_t kLongestRow = 4096;
constexpr int kTabStop = 8;
std::string rowSoFar;

// `text` as the terminal is to show it in cell colours: each line end
// paints the row it starts, and where erasing paints nothing, each row
// ended is filled first and tabs are written as spaces.
std::string painted(std::string_view text) {
  const bool fill = rowsFilled();
  const int width = fill ? queryWindowWidth() : 0;
  std::string shown;
  shown.reserve(text.size() + 16);
  std::size_t rowStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (fill) {
        rowSoFar.append(text.substr(rowStart, std::min(i - rowStart, kLongestRow)));
        shown += rowFill(viewAfterQuestion(rowSoFar, width).answerStart.column, width);
        rowSoFar.clear();
      }
      shown += '\n';
      shown += kPaintRow;
      rowStart = i + 1;
    } else if (fill && text[i] == '\t') {
      // A tab moves over cells without painting them: spaces instead.
      const std::string row = rowSoFar + std::string(text.substr(rowStart, i - rowStart));
      const int column = viewAfterQuestion(row, width).answerStart.column;
      const int stop = std::min((column / kTabStop + 1) * kTabStop, width - 1);
      shown.append(static_cast<std::size_t>(std::max(stop - column, 0)), ' ');
    } else {
      shown += text[i];
    }
  }
  if (fill && rowSoFar.size() < kLongestRow) {
    rowSoFar.append(text.substr(rowStart, kLongestRow - rowSoFar.size()));
  }
  return shown;
}

}  // namespace

int queryWindowWidth() {
  winsize size;
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

void noteRowEnded() {
  rowSoFar.clear();
}

void writeAllOut(std::string_view text) {
  writeFully(text.data(), text.size());
}

long terminalRead(char* data, long size) {
  if (editingAnswers()) {
    return readEditedLine(data, size);
  }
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

bool terminalInputReady() {
  // Each edited answer is echoed as it is read: the question first.
  if (editingAnswers()) {
    return false;
  }
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&input, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // An error of poll's own is left for the read to report.
  return ready != 0;
}

// Out of line, so that the buffer's copy, which calls it only when full or
// flushed, stays cheap; a system call costs far more anyway.
[[gnu::noinline]] bool terminalWrite(const char* data, long size) {
  noteOutput(data, size);
  bool written;
  const std::string_view text(data, static_cast<std::size_t>(size));
  if (rowsFilled() || (rowsPainted() && text.find('\n') != std::string_view::npos)) {
    const std::string shown = painted(text);
    written = writeFully(shown.data(), shown.size());
  } else {
    written = writeFully(data, static_cast<std::size_t>(size));
  }
  if (written) {
    return true;
  }
  if (errno == EPIPE) {
    // SIGPIPE was blocked: a closed pipe still ends the program by it.
    unblockSignal(SIGPIPE);
    raise(SIGPIPE);
    errno = EPIPE;
  }
  return false;
}
