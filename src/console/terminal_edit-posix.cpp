// SPDX-License-Identifier: MIT
// Answers edited by the program at a POSIX terminal that is both standard
// input and output. The terminal's canonical mode would leave the line to
// the terminal driver, which knows no replies: they would be echoed and
// typed into answers. Here every byte the terminal sends goes through one
// decoder, which drops the replies wherever they come, and the program
// echoes each answer itself, after its own question, while it is typed.
#include <errno.h>
#include <fcntl.h>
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
#include <vector>

#include "console/line_editor.h"
#include "console/line_view.h"
#include "console/terminal-posix.h"
#include "console/terminal_input.h"

namespace {

// Both colours, then the device attributes: a terminal answers in order,
// so their reply ends the replies.
constexpr std::string_view kQuery = "\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c";
// After a setting: the cursor's colour too, which the setting leaves alone,
// and the window title, which few terminals report.
constexpr std::string_view kQueryAgain =
    "\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b]12;?\x1b\\\x1b[21t\x1b[c";
// How long the first question waits for the replies, and how long the end
// of the run waits for replies still to come.
constexpr long kAskingMilliseconds = 50;
constexpr long kLateRepliesMilliseconds = 1000;
// A lone ESC is the Esc key when nothing follows it within this time.
constexpr int kEscapeMilliseconds = 100;
// After a resize, how long the redraw waits for the cursor's place.
constexpr long kPlaceMilliseconds = 200;
constexpr std::string_view kAskPlace = "\x1b[6n";
constexpr std::size_t kLongestQuestion = 4096;
constexpr std::size_t kReadSize = 4096;

termios ownMode;
termios editingMode;
volatile sig_atomic_t modeSet = 0;
bool editing = false;

// Signal handlers wake the reader through this pipe.
int wakeRead = -1;
int wakeWrite = -1;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;

InputDecoder decoder;
std::vector<InputEvent> events;
std::size_t nextEvent = 0;
bool inputEnded = false;
int inputError = 0;

LineEditor editor;
LineView view;
// What takes the cursor to the end of the answer drawn, for the signal
// handlers; empty while it is being changed.
char endMove[64];
volatile sig_atomic_t endMoveSize = 0;

// A resize asked the terminal where the cursor is; the redraw waits.
bool awaitingPlace = false;
timespec placeAskedAt;
std::string question;
bool endOfInput = false;

// A line, or part of one, not yet all taken by the reader.
std::string handedOut;
std::size_t handedOutTaken = 0;

// The replies to the questions asked at start: the first, and the one
// after a setting. Each ends with the device attributes.
int questionsAsked = 0;
int attributesCame = 0;
bool settled = false;
// The second question's replies are still to come, for coloursAfterSetting.
bool againLate = false;
timespec askedAt;
TerminalColours reported[2];

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// The window's width, asked again after each resize.
int knownWidth = 0;

int windowWidth() {
  if (knownWidth == 0) {
    knownWidth = queryWindowWidth();
  }
  return knownWidth;
}

void wake() {
  if (wakeWrite >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
  }
}

void onResize(int) {
  const int savedErrno = errno;
  resized = 1;
  wake();
  errno = savedErrno;
}

enum class Waited { input, timeout, signal, ended };

// Waits at most `timeout` milliseconds (-1: as long as it takes) for what
// the terminal sends, and decodes it.
Waited readInput(int timeout) {
  pollfd descriptors[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}};
  const int ready = poll(descriptors, wakeRead >= 0 ? 2 : 1, timeout);
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) {
      return Waited::signal;
    }
    inputError = errno;
    inputEnded = true;
    return Waited::ended;
  }
  if (ready == 0) {
    return Waited::timeout;
  }
  if (wakeRead >= 0 && (descriptors[1].revents & POLLIN) != 0) {
    char drained[64];
    while (read(wakeRead, drained, sizeof drained) > 0) {
    }
  }
  if (descriptors[0].revents == 0) {
    return Waited::signal;
  }
  char chunk[kReadSize];
  const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
  if (count < 0) {
    if (errno == EINTR || errno == EAGAIN) {
      return Waited::signal;
    }
    inputError = errno;
    inputEnded = true;
    return Waited::ended;
  }
  if (count == 0) {
    inputEnded = true;
    return Waited::ended;
  }
  decodeInput(decoder, std::string_view(chunk, static_cast<std::size_t>(count)), events);
  return Waited::input;
}

// A reply, taken out of the keys: used while the first question waits for
// it, dropped after.
bool takeReply(const InputEvent& event) {
  if (event.kind == InputKind::deviceAttributes) {
    if (attributesCame < questionsAsked) {
      ++attributesCame;
    }
    if (attributesCame == 2 && againLate) {
      againLate = false;
      coloursAfterSetting(reported[1]);
    }
    return true;
  }
  if (event.kind == InputKind::titleReport) {
    if (attributesCame == 1 && questionsAsked == 2) {
      reported[1].title = event.text;
    }
    return true;
  }
  if (event.kind == InputKind::colourReport) {
    const int question = attributesCame;
    if (question < questionsAsked && !(question == 0 && settled)) {
      TerminalColours& colours = reported[question];
      (event.which == 10   ? colours.foreground
       : event.which == 11 ? colours.background
                           : colours.cursor) = event.text;
    }
    return true;
  }
  return false;
}

// Looks at the events from `from` for replies, leaving them in place.
void takeReplies(std::size_t& from) {
  for (; from < events.size(); ++from) {
    takeReply(events[from]);
  }
}

// Waits a moment for the device attributes that end the replies to the
// question asked last; what is typed meanwhile is kept, up to one read's
// worth of keys.
bool awaitReplies() {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::size_t seen = events.size();
  while (attributesCame < questionsAsked && !inputEnded && events.size() < kReadSize) {
    if (continued) {
      // The time stopped does not count.
      continued = 0;
      clock_gettime(CLOCK_MONOTONIC, &start);
    }
    const long left = kAskingMilliseconds - millisecondsSince(start);
    if (left <= 0) {
      break;
    }
    readInput(static_cast<int>(left));
    takeReplies(seen);
  }
  continued = 0;
  // The replies are taken: only the keys are left for the answers.
  events.erase(std::remove_if(events.begin(), events.end(),
                              [](const InputEvent& event) {
                                return event.kind == InputKind::colourReport ||
                                       event.kind == InputKind::titleReport ||
                                       event.kind == InputKind::deviceAttributes;
                              }),
               events.end());
  return attributesCame == questionsAsked;
}

long handOut(char* data, long size) {
  const std::size_t count =
      std::min(handedOut.size() - handedOutTaken, static_cast<std::size_t>(size));
  std::memcpy(data, handedOut.data() + handedOutTaken, count);
  handedOutTaken += count;
  if (handedOutTaken == handedOut.size()) {
    handedOut.clear();
    handedOutTaken = 0;
  }
  return static_cast<long>(count);
}

long handOutAnswer(std::string text, char* data, long size) {
  handedOut = std::move(text);
  handedOutTaken = 0;
  return handOut(data, size);
}

unsigned char editingChar(const termios& mode, int which) {
  const cc_t c = mode.c_cc[which];
  return c == _POSIX_VDISABLE ? 0 : static_cast<unsigned char>(c);
}

}  // namespace

bool inputIsOutputTerminal() {
  struct stat input;
  struct stat output;
  return isatty(STDIN_FILENO) == 1 && fstat(STDIN_FILENO, &input) == 0 &&
         fstat(STDOUT_FILENO, &output) == 0 && input.st_rdev == output.st_rdev;
}

bool startEditing() {
  if (tcgetattr(STDIN_FILENO, &ownMode) != 0) {
    return false;
  }
  editingMode = ownMode;
  editingMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  editingMode.c_cc[VMIN] = 1;
  editingMode.c_cc[VTIME] = 0;
  modeSet = 1;
  // TCSANOW: what the user typed already stays in the input queue.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &editingMode) != 0) {
    modeSet = 0;
    return false;
  }
  decoder.chars.erase = editingChar(ownMode, VERASE);
  decoder.chars.kill = editingChar(ownMode, VKILL);
  decoder.chars.wordErase = editingChar(ownMode, VWERASE);
  decoder.chars.endOfFile = editingChar(ownMode, VEOF);
  decoder.chars.literalNext = editingChar(ownMode, VLNEXT);
  int wakePipe[2];
  if (pipe(wakePipe) == 0) {
    for (int end : wakePipe) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    wakeRead = wakePipe[0];
    wakeWrite = wakePipe[1];
  }
  struct sigaction action = {};
  action.sa_handler = onResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  editing = true;
  return true;
}

bool editingAnswers() {
  return editing;
}

TerminalColours askTerminal() {
  writeAllOut(kQuery);
  questionsAsked = 1;
  clock_gettime(CLOCK_MONOTONIC, &askedAt);
  const bool answered = awaitReplies();
  settled = true;
  return answered ? reported[0] : TerminalColours{};
}

bool askAfterSetting(std::string_view setting, TerminalColours& replies) {
  std::string text(setting);
  text += kQueryAgain;
  writeAllOut(text);
  questionsAsked = 2;
  clock_gettime(CLOCK_MONOTONIC, &askedAt);
  if (awaitReplies()) {
    replies = reported[1];
    return true;
  }
  againLate = true;
  return false;
}

void noteOutput(const char* data, long size) {
  if (!editing) {
    return;
  }
  const std::string_view text(data, static_cast<std::size_t>(size));
  const std::size_t lineEnd = text.rfind('\n');
  if (lineEnd != std::string_view::npos) {
    question.assign(text.substr(lineEnd + 1, kLongestQuestion));
  } else if (question.size() < kLongestQuestion) {
    question.append(text.substr(0, kLongestQuestion - question.size()));
  }
}

void rememberEndMove() {
  endMoveSize = 0;
  LineView moved = view;
  const std::string move = moveToEnd(moved);
  if (move.size() <= sizeof endMove) {
    std::memcpy(endMove, move.data(), move.size());
    endMoveSize = static_cast<sig_atomic_t>(move.size());
  }
}

// The question and the answer drawn again in a window now `width` wide.
std::string redrawResized(int reportedColumn) {
  awaitingPlace = false;
  const int width = windowWidth();
  return redrawAll(view, rowsUpAfterResize(view, width, reportedColumn), width, editor.answer,
                   editor.cursor);
}

long readEditedLine(char* data, long size) {
  if (handedOutTaken < handedOut.size()) {
    return handOut(data, size);
  }
  if (endOfInput) {
    if (inputError != 0) {
      errno = inputError;
      return -1;
    }
    return 0;
  }
  if (resized) {
    // Resized while the question was written: it took the new width.
    resized = 0;
    knownWidth = 0;
  }
  view = viewAfterQuestion(question, windowWidth());
  std::string out;
  for (;;) {
    if (continued) {
      // Continued after a stop: the shell wrote meanwhile.
      continued = 0;
      resized = 0;
      knownWidth = 0;
      awaitingPlace = false;
      out += redrawAll(view, 0, windowWidth(), editor.answer, editor.cursor);
    } else if (resized) {
      resized = 0;
      knownWidth = 0;
      if (windowWidth() != view.width) {
        // Whether the terminal wrapped the rows anew shows in where it
        // puts the cursor.
        writeAllOut(out);
        out.clear();
        writeAllOut(kAskPlace);
        awaitingPlace = true;
        clock_gettime(CLOCK_MONOTONIC, &placeAskedAt);
      }
    }
    while (nextEvent < events.size()) {
      const InputEvent& event = events[nextEvent++];
      if (event.kind == InputKind::cursorReport) {
        if (awaitingPlace) {
          out += redrawResized(event.column - 1);
        }
        continue;
      }
      if (takeReply(event)) {
        continue;
      }
      const EditOutcome outcome = applyKey(editor, event);
      if (outcome == EditOutcome::editing) {
        continue;
      }
      if (awaitingPlace) {
        out += redrawResized(-1);
      }
      out += drawAnswer(view, editor.answer, editor.cursor);
      if (outcome == EditOutcome::endOfInput) {
        writeAllOut(out);
        endOfInput = true;
        return 0;
      }
      std::string answer = editor.answer;
      if (outcome == EditOutcome::part) {
        // Handed on without a line end, as the terminal's end-of-file
        // does: it stays on the screen in front of what is typed next.
        for (const DrawnCharacter& character : view.drawn) {
          question += character.wrapped ? " " + character.shown : character.shown;
        }
        startNewAnswer(editor, false);
      } else {
        out += moveToEnd(view);
        if (rowsFilled()) {
          out += rowFill(view.drawnEnd.column, view.width);
          noteRowEnded();
        }
        out += '\n';
        if (rowsPainted()) {
          out += kPaintRow;
        }
        question.clear();
        startNewAnswer(editor, true);
        answer += '\n';
      }
      endMoveSize = 0;
      writeAllOut(out);
      return handOutAnswer(std::move(answer), data, size);
    }
    events.clear();
    nextEvent = 0;
    int timeout = -1;
    if (awaitingPlace) {
      const long left = kPlaceMilliseconds - millisecondsSince(placeAskedAt);
      if (left <= 0) {
        out += redrawResized(-1);
      } else {
        timeout = static_cast<int>(left);
      }
    }
    if (!awaitingPlace) {
      out += drawAnswer(view, editor.answer, editor.cursor);
      rememberEndMove();
    }
    if (!out.empty()) {
      writeAllOut(out);
      out.clear();
    }
    if (inputEnded) {
      // The terminal is gone: what was typed is handed on as it is.
      endOfInput = true;
      if (!editor.answer.empty()) {
        std::string answer = editor.answer;
        startNewAnswer(editor, false);
        return handOutAnswer(std::move(answer), data, size);
      }
      return readEditedLine(data, size);
    }
    if (awaitsEscapeEnd(decoder) && (timeout < 0 || timeout > kEscapeMilliseconds)) {
      timeout = kEscapeMilliseconds;
    }
    if (readInput(timeout) == Waited::timeout && awaitsEscapeEnd(decoder)) {
      decodeEscapeAlone(decoder, events);
    }
  }
}

void finishEditing() {
  if (!editing) {
    return;
  }
  // Replies after the end change nothing.
  againLate = false;
  if (attributesCame < questionsAsked) {
    std::size_t seen = events.size();
    while (attributesCame < questionsAsked && !inputEnded) {
      const long left = kLateRepliesMilliseconds - millisecondsSince(askedAt);
      if (left <= 0) {
        break;
      }
      readInput(static_cast<int>(left));
      takeReplies(seen);
      // Typed after the end: nobody reads it.
      events.clear();
      nextEvent = 0;
      seen = 0;
    }
  }
  modeSet = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &ownMode);
  editing = false;
}

void restoreTerminalMode() {
  if (modeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &ownMode);
  }
}

void resumeTerminalMode() {
  if (modeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &editingMode);
  }
}

void moveToAnswerEnd() {
  if (modeSet) {
    writeAllOut(std::string_view(endMove, static_cast<std::size_t>(endMoveSize)));
  }
}

void noteContinued() {
  if (modeSet) {
    continued = 1;
    wake();
  }
}
