// SPDX-License-Identifier: MIT
// What the decoder makes of what a terminal sends: a key (typed text among
// them) or a reply to one of the program's questions, as one event whose
// kind says which fields it fills.
#pragma once

#include <string>

enum class InputKind : unsigned char {
  // Keys.
  text,       // one character, or one byte that is none, in `text`
  enter,      // CR or LF
  endOfFile,  // the terminal's end-of-file character
  backspace,  // the erase character, DEL or BS
  deleteKey,
  left,
  right,
  wordLeft,  // Ctrl+Left
  wordRight,
  home,
  end,
  up,
  down,
  insert,
  escape,     // Esc alone
  killLine,   // the terminal's kill character
  eraseWord,  // the terminal's word-erase character, Alt+Backspace
  pageUp,
  pageDown,
  killToStart,      // Ctrl+Home
  killToEnd,        // Ctrl+End, Ctrl+K
  deleteWordAfter,  // Alt+D
  yank,             // Ctrl+Y
  transpose,        // Ctrl+T
  clearScreen,      // Ctrl+L
  search,           // Ctrl+R
  cancel,           // Ctrl+G
  function,         // F1-F9: `functionKey`
  forgetHistory,    // Alt+F7: `functionKey` is 7
  otherControl,     // any other control character: no key
  // Replies, after every key.
  colourReport,      // OSC 10, 11 or 12: `colour`, and the colour's value in `text`
  deviceAttributes,  // the primary device attributes reply, CSI ? ... c
  cursorReport,      // CSI row ; column R: `row` and `column`
  titleReport,       // OSC l: the window title, in `text`, where it is a title;
                     // empty where the terminal hides it
};

// The colour a terminal reports: OSC 10, 11 and 12.
enum class ReportedColour : unsigned char { foreground, background, cursor };

struct InputEvent {
  InputKind kind = InputKind::text;
  ReportedColour colour = ReportedColour::foreground;  // colourReport
  int functionKey = 0;                                 // function, forgetHistory: 1-9
  std::string text;  // text: the character; colourReport: the value; titleReport: the title
  int row = 0;       // cursorReport: the cursor's row and column, each from 1
  int column = 0;
};

inline bool isReply(const InputEvent& event) {
  return event.kind >= InputKind::colourReport;
}
