// SPDX-License-Identifier: MIT
#include "console/terminal/posix/input.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/terminal/posix/descriptors.h"
#include "console/terminal/posix/handler_state.h"

namespace {

constexpr std::size_t kReadSize = 4096;
// Without the wake pipe, a handler's note that comes just before the wait
// starts would not end it: the wait is cut into slices this long, after
// each of which the notes are looked at again.
constexpr int kSliceMilliseconds = 20;

struct TerminalInput {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  std::size_t next = 0;  // the oldest event not yet taken
  bool ended = false;
  int error = 0;
  timespec lastReadAt = {};
  // The bytes typed while the terminal was still in its line mode, not yet
  // read, and whether the last one read of them ended a line.
  std::size_t typedInLineMode = 0;
  bool atLineStart = true;
};
TerminalInput input;
// The wake pipe and the handlers' notes.
HandlerState::Input& notes = handlerState.input;

void wake() {
  if (notes.wakeWrite >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(notes.wakeWrite, &byte, 1);
  }
}

// The input failed with `error`: it ends here, unless a signal or a
// non-blocking descriptor cut the call short.
Waited failed(int error) {
  if (error == EINTR || error == EAGAIN) {
    return Waited::woken;
  }
  input.error = error;
  input.ended = true;
  return Waited::ended;
}

// In its line mode the terminal driver keeps an end-of-file character
// typed at a line's start as a NUL byte, which ends the line and is dropped
// when the line is read; typed before the program left that mode, it
// reaches the program as the NUL. Such a NUL is the end of file it was; a
// NUL typed later (Ctrl+Space) stays a key.
void restoreEndsOfFile(char* bytes, std::size_t count) {
  const std::size_t typed = std::min(count, input.typedInLineMode);
  const auto endOfFile = static_cast<char>(input.decoder.chars.endOfFile);
  for (std::size_t i = 0; i < typed; ++i) {
    if (bytes[i] == '\0' && input.atLineStart && endOfFile != '\0') {
      bytes[i] = endOfFile;
    }
    input.atLineStart = bytes[i] == '\n' || (bytes[i] == endOfFile && endOfFile != '\0');
  }
  input.typedInLineMode -= typed;
}

}  // namespace

void openInput(const EditingChars& chars) {
  input.decoder.chars = chars;
  int typed = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &typed) == 0 && typed > 0) {
    input.typedInLineMode = static_cast<std::size_t>(typed);
  }
  int wakePipe[2];
  if (pipe(wakePipe) == 0) {
    for (int end : wakePipe) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    notes.wakeRead = wakePipe[0];
    notes.wakeWrite = wakePipe[1];
  }
}

Waited readInput(int timeout) {
  pollfd descriptors[2] = {{STDIN_FILENO, POLLIN, 0}, {notes.wakeRead, POLLIN, 0}};
  const bool sliced = notes.wakeRead < 0 && (timeout < 0 || timeout > kSliceMilliseconds);
  const int ready =
      poll(descriptors, notes.wakeRead >= 0 ? 2 : 1, sliced ? kSliceMilliseconds : timeout);
  if (ready < 0) {
    return failed(errno);
  }
  if (ready == 0) {
    // A slice over is a wake like a signal's: the caller looks again.
    return sliced ? Waited::woken : Waited::timeout;
  }
  if (notes.wakeRead >= 0 && (descriptors[1].revents & POLLIN) != 0) {
    char drained[64];
    while (read(notes.wakeRead, drained, sizeof drained) > 0) {
    }
  }
  if (descriptors[0].revents == 0) {
    return Waited::woken;
  }
  // What poll saw may be gone: a stop in between gave the terminal to the
  // shell, which read it. The read would wait, past the continue's redraw.
  int available = 0;
  if ((descriptors[0].revents & (POLLHUP | POLLERR)) == 0 &&
      ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available == 0) {
    return Waited::woken;
  }
  char chunk[kReadSize];
  const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
  if (count < 0) {
    return failed(errno);
  }
  if (count == 0) {
    input.ended = true;
    return Waited::ended;
  }
  clock_gettime(CLOCK_MONOTONIC, &input.lastReadAt);
  if (input.typedInLineMode > 0) {
    restoreEndsOfFile(chunk, static_cast<std::size_t>(count));
  }
  decodeInput(input.decoder, std::string_view(chunk, static_cast<std::size_t>(count)),
              input.events);
  return Waited::input;
}

bool inputEnded() {
  return input.ended;
}

int inputError() {
  return input.error;
}

long millisecondsSinceRead() {
  return millisecondsSince(input.lastReadAt);
}

bool inputAwaitsEscapeEnd() {
  return awaitsEscapeEnd(input.decoder);
}

void decodeInputEscapeAlone() {
  decodeEscapeAlone(input.decoder, input.events);
}

std::size_t eventsWaiting() {
  return input.events.size() - input.next;
}

const InputEvent& waitingEvent(std::size_t index) {
  return input.events[input.next + index];
}

bool takeEvent(InputEvent& event) {
  if (input.next == input.events.size()) {
    dropEvents();
    return false;
  }
  event = std::move(input.events[input.next++]);
  return true;
}

void dropWaitingReplies() {
  input.events.erase(std::remove_if(input.events.begin() + static_cast<long>(input.next),
                                    input.events.end(), isReply),
                     input.events.end());
}

void dropEvents() {
  input.events.clear();
  input.next = 0;
}

void noteResized() {
  notes.resized = 1;
  wake();
}

void noteContinuedInput() {
  notes.continued = 1;
  wake();
}

bool takeResized() {
  if (!notes.resized) {
    return false;
  }
  notes.resized = 0;
  return true;
}

bool takeContinued() {
  if (!notes.continued) {
    return false;
  }
  notes.continued = 0;
  return true;
}
