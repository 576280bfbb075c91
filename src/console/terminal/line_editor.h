// SPDX-License-Identifier: MIT
// The answer being typed at a terminal, edited as the Windows console
// edits a line: the cursor moves over characters and words, Esc clears the
// answer, Insert toggles overwriting, and Up and Down walk the run's
// earlier answers. The terminal's own erase, kill, word-erase and
// end-of-file characters keep their meaning.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/terminal/terminal_input.h"

// The longest answer kept, as a terminal's own line editing keeps.
inline constexpr std::size_t kLongestAnswer = 4095;
// The earlier answers kept for Up and Down.
inline constexpr std::size_t kHistorySize = 50;

struct LineEditor {
  std::string answer;
  std::size_t cursor = 0;  // a byte of `answer`, at a character's start
  bool overwrite = false;
  std::vector<std::string> history;  // the oldest first
  std::size_t recalled = 0;          // the answer shown from the history; its size: none
  std::string typed;                 // what was typed before Up was pressed
};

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
