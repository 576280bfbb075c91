// SPDX-License-Identifier: MIT
#include "console/terminal/posix/asking.h"

#include <time.h>

#include <algorithm>

#include "console/terminal/core/escapes.h"
#include "console/terminal/posix/descriptors.h"
#include "console/terminal/posix/input.h"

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
// How long the cursor's row is waited for: a terminal that answers does so
// at once, but a busy machine may be slow to run it.
constexpr long kCursorRowMilliseconds = 500;
// The most keys kept while the replies are awaited: one read's worth.
constexpr std::size_t kKeysKept = 4096;

// The replies to the questions asked at start: the first, and the one
// after a setting. Each ends with the device attributes.
struct Asking {
  int questionsAsked = 0;
  int attributesCame = 0;
  bool settled = false;  // the first question's wait is over
  // The second question's replies are still to come, for lateReplies.
  bool againLate = false;
  timespec askedAt = {};
  TerminalColours reported[2];
  // The cursor's places asked whose reports have not been taken.
  int placesOutstanding = 0;
  timespec placeAskedAt = {};
  // Whether any reply came; whether the program has waited for keys, and a
  // key came since.
  bool replied = false;
  bool keysAwaited = false;
  bool keyAfterWait = false;
};
Asking asking;

// Waits at most `milliseconds` for replies, each event that comes given to
// `take`, until `done`; what is typed meanwhile is kept, up to one read's
// worth of keys, and the replies are dropped from it afterwards. With
// `pausesStop`, the time stopped by a stop does not count.
template <typename Take, typename Done>
void awaitReplies(long milliseconds, bool pausesStop, Take take, Done done) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::size_t seen = eventsWaiting();
  while (!done() && !inputEnded() && eventsWaiting() < kKeysKept) {
    if (pausesStop && takeContinued()) {
      clock_gettime(CLOCK_MONOTONIC, &start);
    }
    const long left = milliseconds - millisecondsSince(start);
    if (left <= 0) {
      break;
    }
    readInput(static_cast<int>(left));
    for (; seen < eventsWaiting(); ++seen) {
      take(waitingEvent(seen));
    }
  }
  dropWaitingReplies();
}

// Waits a moment for the device attributes that end the replies to the
// question asked last.
bool awaitAttributes() {
  const auto answered = [] { return asking.attributesCame == asking.questionsAsked; };
  awaitReplies(kAskingMilliseconds, true, takeReply, answered);
  takeContinued();
  return answered();
}

// One colour component of a reported colour, from 1 to 4 hex digits,
// scaled to 0-255; -1 when it is none.
int component(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) {
    return -1;
  }
  unsigned value = 0;
  for (char c : digits) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) {
      return -1;
    }
    value = value * 16 + static_cast<unsigned>(digit);
  }
  const unsigned largest = (1u << (4 * digits.size())) - 1;
  return static_cast<int>((value * 255 + largest / 2) / largest);
}

}  // namespace

bool reportsColour(std::string_view reported, const unsigned (&wanted)[3]) {
  int values[3] = {-1, -1, -1};
  if (reported.substr(0, 4) == "rgb:") {
    reported.remove_prefix(4);
    for (int& value : values) {
      const std::size_t end = std::min(reported.find('/'), reported.size());
      value = component(reported.substr(0, end));
      reported.remove_prefix(std::min(end + 1, reported.size()));
    }
  } else if (reported.size() > 1 && reported[0] == '#' && (reported.size() - 1) % 3 == 0) {
    const std::size_t size = (reported.size() - 1) / 3;
    for (std::size_t i = 0; i < 3; ++i) {
      values[i] = component(reported.substr(1 + i * size, size));
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const int difference = values[i] - static_cast<int>(wanted[i]);
    if (values[i] < 0 || difference < -1 || difference > 1) {
      return false;
    }
  }
  return true;
}

TerminalColours askTerminal() {
  writeAllOut(kQuery);
  asking.questionsAsked = 1;
  clock_gettime(CLOCK_MONOTONIC, &asking.askedAt);
  const bool answered = awaitAttributes();
  asking.settled = true;
  return answered ? asking.reported[0] : TerminalColours{};
}

bool askAfterSetting(std::string_view setting, TerminalColours& replies) {
  std::string text(setting);
  text += kQueryAgain;
  writeAllOut(text);
  asking.questionsAsked = 2;
  clock_gettime(CLOCK_MONOTONIC, &asking.askedAt);
  if (awaitAttributes()) {
    replies = asking.reported[1];
    return true;
  }
  asking.againLate = true;
  return false;
}

Reply takeReply(const InputEvent& event) {
  asking.replied = asking.replied || isReply(event);
  if (event.kind == InputKind::deviceAttributes) {
    if (asking.attributesCame < asking.questionsAsked) {
      ++asking.attributesCame;
    }
    if (asking.attributesCame == 2 && asking.againLate) {
      asking.againLate = false;
      return Reply::lateReplies;
    }
    return Reply::taken;
  }
  if (event.kind == InputKind::titleReport) {
    if (asking.attributesCame == 1 && asking.questionsAsked == 2) {
      asking.reported[1].title = event.text;
      asking.reported[1].titleHidden = event.text.empty();
    }
    return Reply::taken;
  }
  if (event.kind == InputKind::colourReport) {
    const int question = asking.attributesCame;
    if (question < asking.questionsAsked && !(question == 0 && asking.settled)) {
      TerminalColours& colours = asking.reported[question];
      (event.colour == ReportedColour::foreground   ? colours.foreground
       : event.colour == ReportedColour::background ? colours.background
                                                    : colours.cursor) = event.text;
    }
    return Reply::taken;
  }
  return Reply::none;
}

const TerminalColours& lateReplies() {
  return asking.reported[1];
}

int askCursorRow() {
  writeAllOut(kAskCursorPlace);
  placeAsked();
  // Replies to the colour questions come only where no row is asked.
  int row = 0;
  const auto take = [&row](const InputEvent& event) {
    if (event.kind == InputKind::cursorReport) {
      placeReported();
      row = event.row;
    }
  };
  awaitReplies(kCursorRowMilliseconds, false, take, [&row] { return row != 0; });
  return row;
}

void placeAsked() {
  ++asking.placesOutstanding;
  clock_gettime(CLOCK_MONOTONIC, &asking.placeAskedAt);
}

void placeReported() {
  asking.replied = true;
  if (asking.placesOutstanding > 0) {
    --asking.placesOutstanding;
  }
}

void keysAwaited() {
  asking.keysAwaited = true;
}

void keyCame() {
  asking.keyAfterWait = asking.keyAfterWait || asking.keysAwaited;
}

void awaitLateReplies() {
  // Replies after the end change nothing.
  asking.againLate = false;
  while (!inputEnded() && (asking.replied || !asking.keyAfterWait)) {
    long left = 0;
    if (asking.attributesCame < asking.questionsAsked) {
      left = kLateRepliesMilliseconds - millisecondsSince(asking.askedAt);
    }
    if (asking.placesOutstanding > 0) {
      left = std::max(left, kLateRepliesMilliseconds - millisecondsSince(asking.placeAskedAt));
    }
    if (left <= 0) {
      break;
    }
    readInput(static_cast<int>(left));
    // Typed after the end: nobody reads it.
    InputEvent event;
    while (takeEvent(event)) {
      if (!isReply(event)) {
        keyCame();
      } else if (event.kind == InputKind::cursorReport) {
        placeReported();
      } else {
        takeReply(event);
      }
    }
  }
}
