// SPDX-License-Identifier: MIT
// The answer being typed at a terminal, edited as the Windows console
// edits a line, with the keys a shell user is used to besides: the cursor
// moves over characters and words, Esc clears the answer, Insert toggles
// overwriting, the history of the run's earlier answers is walked, listed,
// numbered and searched, and text deleted can be put back. The terminal's
// own erase, kill, word-erase and end-of-file characters keep their
// meaning. A key's effect depends on the editor's mode: each mode has its
// handler, and editing's keys are grouped by what they do.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "console/terminal/core/answer.h"
#include "console/terminal/core/terminal_input.h"

// The longest answer kept, as a terminal's own line editing keeps.
inline constexpr std::size_t kLongestAnswer = 4095;
// The earlier answers kept for Up and Down.
inline constexpr std::size_t kHistorySize = 50;

// What the keys do now.
enum class EditMode {
  editing,     // they edit the answer
  copyUpTo,    // F2 waits for the character it copies up to
  deleteUpTo,  // F4 waits for the character it deletes up to
  list,        // F7's list of earlier answers is open
  number,      // F9 asks for the number of an earlier answer
  search,      // Ctrl+R searches the earlier answers
};

struct LineEditor {
  // The answer's text, and the same as characters for the view: changed
  // together, by the editor alone.
  std::string answer;
  Answer characters;
  std::size_t cursor = 0;  // a byte of `answer`, at a character's start
  bool overwrite = false;
  std::deque<std::string> history;  // the oldest first
  std::size_t recalled = 0;         // the answer shown from the history; its size: none
  std::string typed;                // what was typed before Up was pressed
  std::string yanked;               // the text last deleted, for Ctrl+Y
  EditMode mode = EditMode::editing;
  std::size_t listSelected = 0;  // the earlier answer highlighted in F7's list
  std::string numberTyped;       // F9: the number typed so far
  // Ctrl+R: the text searched for, and the answer found; none: the
  // history's size.
  std::string searched;
  std::size_t found = 0;
  // What the answer's row shows while a number is asked or a search goes
  // on, with the cursor's byte in it.
  Answer prompt;
  std::size_t promptCursor = 0;
  // The key was no key, or could do nothing: the bell rings.
  bool bell = false;
};

// What the answer's row shows after the question while a number is asked
// or a search goes on, with the cursor's byte in it; the answer otherwise.
Answer& lineShown(LineEditor& editor, std::size_t& cursor);

// The line of F7's list for earlier answer `index`: its number and the
// answer.
std::string listLine(const LineEditor& editor, std::size_t index);

enum class EditOutcome {
  editing,     // the answer goes on
  line,        // Enter: the answer is finished
  endOfInput,  // end-of-file on an empty answer
  part,        // end-of-file after some text: that text is handed on as it is
};

// Applies one key to the answer. A key that is no editing key changes
// nothing; replies never reach here.
EditOutcome applyKey(LineEditor& editor, const InputEvent& key);

// After a finished answer: it goes to the history, and a new one starts.
void startNewAnswer(LineEditor& editor, bool keepInHistory);
