// SPDX-License-Identifier: MIT
// Asking a POSIX terminal for its default colours. The replies come on
// standard input, mixed with anything the user types meanwhile, so they are
// read with echo and canonical mode off and told apart from the answers.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "console/terminal-posix.h"

namespace {

// Both colours, then the device attributes, which every VT100-compatible
// terminal answers, so their reply marks the end of the replies.
constexpr std::string_view kQuery = "\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c";
constexpr int kWaitMilliseconds = 1000;

termios ownMode;
termios askingMode;
volatile sig_atomic_t asking = 0;

std::string typedAhead;
std::size_t typedAheadTaken = 0;

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// What the terminal sends until its device attributes reply, or until the
// wait is over.
std::string readReplies() {
  std::string replies;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (!holdsDeviceAttributes(replies)) {
    const long left = kWaitMilliseconds - millisecondsSince(start);
    if (left <= 0) {
      break;
    }
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      break;
    }
    char chunk[256];
    const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
    // Interrupted, or taken by another reader of a non-blocking terminal:
    // poll waits again.
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    replies.append(chunk, static_cast<std::size_t>(count));
  }
  return replies;
}

}  // namespace

bool inputIsOutputTerminal() {
  struct stat input;
  struct stat output;
  return isatty(STDIN_FILENO) == 1 && fstat(STDIN_FILENO, &input) == 0 &&
         fstat(STDOUT_FILENO, &output) == 0 && input.st_rdev == output.st_rdev;
}

TerminalReplies askTerminal() {
  if (tcgetattr(STDIN_FILENO, &ownMode) != 0) {
    return {};
  }
  askingMode = ownMode;
  askingMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  askingMode.c_cc[VMIN] = 1;
  askingMode.c_cc[VTIME] = 0;
  asking = 1;
  // TCSANOW: what the user typed already stays in the input queue.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &askingMode) != 0) {
    asking = 0;
    return {};
  }
  writeAllOut(kQuery);
  const std::string replies = readReplies();
  asking = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &ownMode);
  TerminalReplies parsed = parseTerminalReplies(replies);
  typedAhead = std::move(parsed.typedAhead);
  return parsed;
}

void restoreTerminalMode() {
  if (asking) {
    tcsetattr(STDIN_FILENO, TCSANOW, &ownMode);
  }
}

void resumeTerminalMode() {
  if (asking) {
    tcsetattr(STDIN_FILENO, TCSANOW, &askingMode);
  }
}

bool hasTypedAhead() {
  return typedAheadTaken < typedAhead.size();
}

long takeTypedAhead(char* data, long size) {
  const std::size_t count =
      std::min(typedAhead.size() - typedAheadTaken, static_cast<std::size_t>(size));
  std::memcpy(data, typedAhead.data() + typedAheadTaken, count);
  typedAheadTaken += count;
  return static_cast<long>(count);
}
