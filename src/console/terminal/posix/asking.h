// SPDX-License-Identifier: MIT
// Asking the terminal for its colours, its cursor's colour and its title,
// and taking its replies, which end with the device attributes that every
// VT100-compatible terminal reports. Calls the input and the descriptors
// below it.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal/core/terminal_input.h"

struct TerminalColours {
  std::string foreground;  // the reported text colour, empty if none
  std::string background;  // the reported background colour, empty if none
  std::string cursor;      // the reported cursor colour, empty if none
  std::string title;       // the reported window title, empty if none
  // The terminal answered the title question with an empty title: it keeps
  // its title to itself, as VTE terminals do.
  bool titleHidden = false;
};

// Asks the terminal for its default colours and its device attributes,
// and waits for them only a moment, so that a silent terminal does not
// hold up the first question. What is typed meanwhile is kept; replies
// that come later are dropped.
TerminalColours askTerminal();

// Writes `setting`, which sets the window's colours, then asks for the
// colours again, the cursor's too, and the window title: whether the
// setting took shows in the reply. True, with `replies`, when they come
// within a moment; otherwise false, and they come later, to takeReply.
bool askAfterSetting(std::string_view setting, TerminalColours& replies);

enum class Reply {
  none,         // a key, not a reply
  taken,        // a reply, taken
  lateReplies,  // the reply that ends askAfterSetting's late replies: see lateReplies
};

// Takes `event` when it is a reply to a question asked, wherever it comes.
Reply takeReply(const InputEvent& event);

// askAfterSetting's replies that came late.
const TerminalColours& lateReplies();

// A colour reported, rgb:R/G/B or #RGB with 1 to 4 hex digits for each:
// whether it reads as `wanted` (0-255 each, within 1); unknown forms read
// as nothing.
bool reportsColour(std::string_view reported, const unsigned (&wanted)[3]);

// Asks the terminal which row its cursor is on, from 1, and waits a moment
// for the reply; 0 when none came. What is typed meanwhile is kept.
int askCursorRow();

// The cursor's place asked (ESC [ 6 n), wherever it is asked; its report
// taken. The end of the run waits for the reports still to come.
void placeAsked();
void placeReported();

// The program waits for keys, all it asked the terminal written before
// its question: keys that come from now on were typed after the terminal
// had the questions. keyCame: a key was taken.
void keysAwaited();
void keyCame();

// At the end of the run: the replies still to come, the cursor's places
// among them, are waited for a little and dropped, with what is typed
// meanwhile, so that they do not reach the shell. A terminal answers in
// order, so that a reply comes before the keys typed after its question:
// one that has replied to nothing when such a key comes never replies,
// and is not waited for.
void awaitLateReplies();
