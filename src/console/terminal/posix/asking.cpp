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
};
Asking asking;

// Waits a moment for the device attributes that end the replies to the
// question asked last; what is typed meanwhile is kept, up to one read's
// worth of keys.
bool awaitReplies() {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::size_t seen = eventsWaiting();
  while (asking.attributesCame < asking.questionsAsked && !inputEnded() &&
         eventsWaiting() < kKeysKept) {
    if (takeContinued()) {
      // The time stopped does not count.
      clock_gettime(CLOCK_MONOTONIC, &start);
    }
    const long left = kAskingMilliseconds - millisecondsSince(start);
    if (left <= 0) {
      break;
    }
    readInput(static_cast<int>(left));
    for (; seen < eventsWaiting(); ++seen) {
      takeReply(waitingEvent(seen));
    }
  }
  takeContinued();
  // The replies are taken: only the keys are left for the answers.
  dropWaitingReplies();
  return asking.attributesCame == asking.questionsAsked;
}

}  // namespace

TerminalColours askTerminal() {
  writeAllOut(kQuery);
  asking.questionsAsked = 1;
  clock_gettime(CLOCK_MONOTONIC, &asking.askedAt);
  const bool answered = awaitReplies();
  asking.settled = true;
  return answered ? asking.reported[0] : TerminalColours{};
}

bool askAfterSetting(std::string_view setting, TerminalColours& replies) {
  std::string text(setting);
  text += kQueryAgain;
  writeAllOut(text);
  asking.questionsAsked = 2;
  clock_gettime(CLOCK_MONOTONIC, &asking.askedAt);
  if (awaitReplies()) {
    replies = asking.reported[1];
    return true;
  }
  asking.againLate = true;
  return false;
}

Reply takeReply(const InputEvent& event) {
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
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::size_t seen = eventsWaiting();
  int row = 0;
  while (row == 0 && !inputEnded() && eventsWaiting() < kKeysKept) {
    const long left = kCursorRowMilliseconds - millisecondsSince(start);
    if (left <= 0) {
      break;
    }
    readInput(static_cast<int>(left));
    for (; seen < eventsWaiting(); ++seen) {
      const InputEvent& event = waitingEvent(seen);
      if (event.kind == InputKind::cursorReport) {
        placeReported();
        row = event.row;
      }
    }
  }
  // Replies to the colour questions come only where no row is asked.
  dropWaitingReplies();
  return row;
}

void placeAsked() {
  ++asking.placesOutstanding;
  clock_gettime(CLOCK_MONOTONIC, &asking.placeAskedAt);
}

void placeReported() {
  if (asking.placesOutstanding > 0) {
    --asking.placesOutstanding;
  }
}

void awaitLateReplies() {
  // Replies after the end change nothing.
  asking.againLate = false;
  while (!inputEnded()) {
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
      if (event.kind == InputKind::cursorReport) {
        placeReported();
      } else {
        takeReply(event);
      }
    }
  }
}
