// SPDX-License-Identifier: MIT
#include "console/terminal/core/line_editor.h"

#include "console/terminal/core/characters.h"

namespace {

bool isSpaceAt(const std::string& text, std::size_t at) {
  return text[at] == ' ' || text[at] == '\t';
}

// The start of the word before `at`, and the start of the word after it.
// A space is never part of a UTF-8 character, so both are characters'
// starts.
std::size_t wordBefore(const std::string& text, std::size_t at) {
  while (at > 0 && isSpaceAt(text, at - 1)) {
    --at;
  }
  while (at > 0 && !isSpaceAt(text, at - 1)) {
    --at;
  }
  return at;
}

std::size_t wordAfter(const std::string& text, std::size_t at) {
  while (at < text.size() && !isSpaceAt(text, at)) {
    ++at;
  }
  while (at < text.size() && isSpaceAt(text, at)) {
    ++at;
  }
  return at;
}

// Bytes that are no character of their own may join the ones around them
// into one (a lone lead byte typed before a lone continuation byte, a
// letter before a combining mark): a cursor that falls inside such a
// character goes to its end (`forward`) or its start. An ASCII byte always
// starts a character: the search starts at the nearest one.
std::size_t atCharacterStart(const std::string& text, std::size_t at, bool forward) {
  if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0x80) {
    return at;
  }
  std::size_t start = at;
  while (start > 0 && static_cast<unsigned char>(text[start]) >= 0x80) {
    --start;
  }
  std::size_t before = start;
  while (start < at) {
    before = start;
    start = nextCharacter(text, start);
  }
  return start == at || forward ? start : before;
}

void show(LineEditor& editor, const std::string& answer) {
  editor.answer = answer;
  editor.cursor = answer.size();
}

void insert(LineEditor& editor, const std::string& text) {
  std::size_t replaced = 0;
  if (editor.overwrite && editor.cursor < editor.answer.size()) {
    replaced = nextCharacter(editor.answer, editor.cursor) - editor.cursor;
  }
  if (editor.answer.size() - replaced + text.size() > kLongestAnswer) {
    editor.bell = true;
    return;
  }
  editor.answer.replace(editor.cursor, replaced, text);
  editor.cursor = atCharacterStart(editor.answer, editor.cursor + text.size(), true);
}

void erase(LineEditor& editor, std::size_t from, std::size_t to) {
  editor.answer.erase(from, to - from);
  editor.cursor = atCharacterStart(editor.answer, from, false);
}

// Deletes what Ctrl+Y can put back.
void kill(LineEditor& editor, std::size_t from, std::size_t to) {
  if (from < to) {
    editor.yanked = editor.answer.substr(from, to - from);
    erase(editor, from, to);
  }
}

// The byte where character `index` of `text` starts; its size past the end.
std::size_t byteOfCharacter(const std::string& text, std::size_t index) {
  std::size_t at = 0;
  for (; index > 0 && at < text.size(); --index) {
    at = nextCharacter(text, at);
  }
  return index > 0 ? text.size() + 1 : at;
}

std::size_t charactersBefore(const std::string& text, std::size_t at) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < at; i = nextCharacter(text, i)) {
    ++count;
  }
  return count;
}

// The previous answer from the cursor's place on, written over the answer:
// `characters` of it, or up to `until`, or all.
void copyPrevious(LineEditor& editor, std::size_t characters, const std::string* until) {
  if (editor.history.empty()) {
    editor.bell = true;
    return;
  }
  const std::string& previous = editor.history.back();
  const std::size_t from =
      byteOfCharacter(previous, charactersBefore(editor.answer, editor.cursor));
  if (from >= previous.size()) {
    editor.bell = true;
    return;
  }
  std::size_t to = previous.size();
  if (until != nullptr) {
    to = previous.find(*until, nextCharacter(previous, from));
    if (to == std::string::npos) {
      editor.bell = true;
      return;
    }
  } else if (characters > 0) {
    to = nextCharacter(previous, from);
  }
  const std::string copied = previous.substr(from, to - from);
  std::size_t replaced = editor.cursor;
  for (std::size_t i = 0; i < charactersBefore(copied, copied.size()); ++i) {
    replaced = nextCharacter(editor.answer, replaced);
  }
  if (editor.answer.size() - (replaced - editor.cursor) + copied.size() > kLongestAnswer) {
    editor.bell = true;
    return;
  }
  editor.answer.replace(editor.cursor, replaced - editor.cursor, copied);
  editor.cursor += copied.size();
}

// An earlier answer shown for editing, `index` of the history.
void recall(LineEditor& editor, std::size_t index) {
  if (editor.recalled == editor.history.size()) {
    editor.typed = editor.answer;
  }
  editor.recalled = index;
  show(editor, editor.history[index]);
}

// The next earlier answer before `before` that holds `text`; with
// `prefix`, that starts with it, going round past the oldest. The history's
// size when none does.
std::size_t searchHistory(const LineEditor& editor, const std::string& text, std::size_t before,
                          bool prefix) {
  const std::size_t size = editor.history.size();
  for (std::size_t step = 1; step <= size; ++step) {
    if (!prefix && step > before) {
      break;
    }
    const std::size_t i = (before + size * 2 - step) % size;
    const std::string& entry = editor.history[i];
    if (prefix ? entry.compare(0, text.size(), text) == 0 : entry.find(text) != std::string::npos) {
      return i;
    }
  }
  return size;
}

void searchFrom(LineEditor& editor, std::size_t before) {
  const std::size_t found = searchHistory(editor, editor.searched, before, false);
  if (found == editor.history.size()) {
    editor.bell = true;
    if (editor.searched.empty()) {
      editor.found = found;
    }
    return;
  }
  editor.found = found;
}

// A key while Ctrl+R searches: true when the search took it.
bool searchKey(LineEditor& editor, const InputEvent& key, EditOutcome& outcome) {
  switch (key.kind) {
    case InputKind::text:
      editor.searched += key.text;
      searchFrom(editor,
                 editor.found == editor.history.size() ? editor.history.size() : editor.found + 1);
      return true;
    case InputKind::backspace:
      editor.searched.erase(previousCharacter(editor.searched, editor.searched.size()));
      editor.found = editor.history.size();
      if (!editor.searched.empty()) {
        searchFrom(editor, editor.history.size());
      }
      return true;
    case InputKind::search:
      searchFrom(editor, editor.found);
      return true;
    case InputKind::escape:
    case InputKind::cancel:
      editor.searching = false;
      return true;
    default:
      editor.searching = false;
      if (editor.found < editor.history.size()) {
        recall(editor, editor.found);
      }
      if (key.kind == InputKind::enter) {
        outcome = EditOutcome::line;
        return true;
      }
      return false;
  }
}

// A key while F7's list is open.
void listKey(LineEditor& editor, const InputEvent& key, EditOutcome& outcome) {
  std::size_t& selected = editor.listSelected;
  const std::size_t last = editor.history.size() - 1;
  switch (key.kind) {
    case InputKind::up:
      selected -= selected > 0 ? 1 : 0;
      break;
    case InputKind::down:
      selected += selected < last ? 1 : 0;
      break;
    case InputKind::pageUp:
    case InputKind::home:
      selected = 0;
      break;
    case InputKind::pageDown:
    case InputKind::end:
      selected = last;
      break;
    case InputKind::enter:
      editor.listOpen = false;
      recall(editor, selected);
      outcome = EditOutcome::line;
      break;
    case InputKind::left:
    case InputKind::right:
      // Taken into the answer for editing.
      editor.listOpen = false;
      recall(editor, selected);
      break;
    case InputKind::escape:
      editor.listOpen = false;
      break;
    default:
      editor.bell = true;
      break;
  }
}

// A key while F9 asks for an answer's number.
void numberKey(LineEditor& editor, const InputEvent& key) {
  std::string& typed = editor.numberTyped;
  switch (key.kind) {
    case InputKind::text:
      if (key.text[0] >= '0' && key.text[0] <= '9' && typed.size() < 4) {
        typed += key.text;
      } else {
        editor.bell = true;
      }
      break;
    case InputKind::backspace:
      if (!typed.empty()) {
        typed.pop_back();
      }
      break;
    case InputKind::enter: {
      editor.numberAsked = false;
      const std::size_t number = typed.empty() ? editor.history.size() : std::stoul(typed);
      if (number < editor.history.size()) {
        recall(editor, number);
      } else {
        editor.bell = true;
      }
      break;
    }
    case InputKind::escape:
    case InputKind::cancel:
      editor.numberAsked = false;
      break;
    default:
      editor.bell = true;
      break;
  }
}

// F2 or F4 got the key they waited for.
void awaitedKey(LineEditor& editor, const InputEvent& key) {
  const LineEditor::Awaiting awaiting = editor.awaiting;
  editor.awaiting = LineEditor::Awaiting::nothing;
  if (key.kind != InputKind::text) {
    return;
  }
  if (awaiting == LineEditor::Awaiting::copyUpTo) {
    copyPrevious(editor, 0, &key.text);
    return;
  }
  if (editor.cursor < editor.answer.size()) {
    const std::size_t to =
        editor.answer.find(key.text, nextCharacter(editor.answer, editor.cursor));
    if (to != std::string::npos) {
      erase(editor, editor.cursor, to);
      return;
    }
  }
  editor.bell = true;
}

// The Windows console's function keys.
EditOutcome functionKey(LineEditor& editor, int which) {
  switch (which) {
    case 1:
      copyPrevious(editor, 1, nullptr);
      break;
    case 2:
      editor.awaiting = LineEditor::Awaiting::copyUpTo;
      break;
    case 3:
      copyPrevious(editor, 0, nullptr);
      break;
    case 4:
      editor.awaiting = LineEditor::Awaiting::deleteUpTo;
      break;
    case 5: {
      InputEvent up;
      up.kind = InputKind::up;
      return applyKey(editor, up);
    }
    case 6:
      return editor.answer.empty() ? EditOutcome::endOfInput : EditOutcome::part;
    case 7:
      if (editor.history.empty()) {
        editor.bell = true;
      } else {
        editor.listOpen = true;
        editor.listSelected =
            editor.recalled < editor.history.size() ? editor.recalled : editor.history.size() - 1;
      }
      break;
    case 8: {
      const std::string prefix = editor.answer.substr(0, editor.cursor);
      const std::size_t found = searchHistory(editor, prefix, editor.recalled, true);
      if (found == editor.history.size()) {
        editor.bell = true;
      } else {
        const std::size_t cursor = editor.cursor;
        recall(editor, found);
        editor.cursor = cursor;
      }
      break;
    }
    case 9:
      if (editor.history.empty()) {
        editor.bell = true;
      } else {
        editor.numberAsked = true;
        editor.numberTyped.clear();
      }
      break;
    default:
      break;
  }
  return EditOutcome::editing;
}

// Swaps the character before the cursor with the one at it, or the two
// before it at the end.
void transpose(LineEditor& editor) {
  std::string& answer = editor.answer;
  std::size_t at = editor.cursor;
  if (at == answer.size()) {
    at = previousCharacter(answer, at);
  }
  if (at == 0 || answer.empty()) {
    editor.bell = true;
    return;
  }
  const std::size_t before = previousCharacter(answer, at);
  const std::size_t after = nextCharacter(answer, at);
  answer = answer.substr(0, before) + answer.substr(at, after - at) +
           answer.substr(before, at - before) + answer.substr(after);
  editor.cursor = after;
}

}  // namespace

std::string lineShown(const LineEditor& editor, std::size_t& cursor) {
  if (editor.numberAsked) {
    std::string shown = "Number of an earlier answer: " + editor.numberTyped;
    cursor = shown.size();
    return shown;
  }
  if (editor.searching) {
    std::string shown = "Search for \"" + editor.searched;
    cursor = shown.size();
    shown += "\": ";
    if (editor.found < editor.history.size()) {
      shown += editor.history[editor.found];
    }
    return shown;
  }
  cursor = editor.cursor;
  return editor.answer;
}

std::string listLine(const LineEditor& editor, std::size_t index) {
  return std::to_string(index) + ": " + editor.history[index];
}

EditOutcome applyKey(LineEditor& editor, const InputEvent& key) {
  std::string& answer = editor.answer;
  std::size_t& cursor = editor.cursor;
  EditOutcome outcome = EditOutcome::editing;
  if (editor.listOpen) {
    listKey(editor, key, outcome);
    return outcome;
  }
  if (editor.numberAsked) {
    numberKey(editor, key);
    return outcome;
  }
  if (editor.searching && searchKey(editor, key, outcome)) {
    return outcome;
  }
  if (editor.awaiting != LineEditor::Awaiting::nothing) {
    awaitedKey(editor, key);
    return outcome;
  }
  switch (key.kind) {
    case InputKind::text:
      insert(editor, key.text);
      break;
    case InputKind::enter:
      return EditOutcome::line;
    case InputKind::endOfFile:
      return answer.empty() ? EditOutcome::endOfInput : EditOutcome::part;
    case InputKind::backspace:
      if (cursor > 0) {
        erase(editor, previousCharacter(answer, cursor), cursor);
      }
      break;
    case InputKind::deleteKey:
      if (cursor < answer.size()) {
        const std::size_t from = cursor;
        erase(editor, from, nextCharacter(answer, from));
      }
      break;
    case InputKind::left:
      cursor = previousCharacter(answer, cursor);
      break;
    case InputKind::right:
      cursor = nextCharacter(answer, cursor);
      break;
    case InputKind::wordLeft:
      cursor = cursor == 0 ? 0 : wordBefore(answer, cursor);
      break;
    case InputKind::wordRight:
      cursor = wordAfter(answer, cursor);
      break;
    case InputKind::home:
      cursor = 0;
      break;
    case InputKind::end:
      cursor = answer.size();
      break;
    case InputKind::up:
      if (editor.recalled > 0) {
        recall(editor, editor.recalled - 1);
      }
      break;
    case InputKind::down:
      if (editor.recalled < editor.history.size()) {
        ++editor.recalled;
        show(editor, editor.recalled == editor.history.size() ? editor.typed
                                                              : editor.history[editor.recalled]);
      }
      break;
    case InputKind::pageUp:
    case InputKind::pageDown:
      if (!editor.history.empty()) {
        recall(editor, key.kind == InputKind::pageUp ? 0 : editor.history.size() - 1);
      }
      break;
    case InputKind::insert:
      editor.overwrite = !editor.overwrite;
      break;
    case InputKind::escape:
      erase(editor, 0, answer.size());
      break;
    case InputKind::killLine:
      kill(editor, 0, answer.size());
      break;
    case InputKind::eraseWord:
      if (cursor > 0) {
        const std::size_t to = cursor;
        kill(editor, wordBefore(answer, to), to);
      }
      break;
    case InputKind::killToStart:
      kill(editor, 0, cursor);
      break;
    case InputKind::killToEnd:
      kill(editor, cursor, answer.size());
      break;
    case InputKind::deleteWordAfter: {
      std::size_t to = cursor;
      while (to < answer.size() && isSpaceAt(answer, to)) {
        ++to;
      }
      while (to < answer.size() && !isSpaceAt(answer, to)) {
        ++to;
      }
      kill(editor, cursor, to);
      break;
    }
    case InputKind::yank:
      if (editor.yanked.empty()) {
        editor.bell = true;
      } else {
        const bool overwrite = editor.overwrite;
        editor.overwrite = false;
        insert(editor, editor.yanked);
        editor.overwrite = overwrite;
      }
      break;
    case InputKind::transpose:
      transpose(editor);
      break;
    case InputKind::search:
      editor.searching = true;
      editor.searched.clear();
      editor.found = editor.history.size();
      break;
    case InputKind::function:
      return functionKey(editor, key.functionKey);
    case InputKind::forgetHistory:
      editor.history.clear();
      editor.recalled = 0;
      break;
    case InputKind::cancel:
    case InputKind::otherControl:
      editor.bell = true;
      break;
    case InputKind::clearScreen:
    case InputKind::colourReport:
    case InputKind::deviceAttributes:
    case InputKind::cursorReport:
    case InputKind::titleReport:
      break;
  }
  return outcome;
}

void startNewAnswer(LineEditor& editor, bool keepInHistory) {
  if (keepInHistory && !editor.answer.empty() &&
      (editor.history.empty() || editor.history.back() != editor.answer)) {
    if (editor.history.size() == kHistorySize) {
      editor.history.erase(editor.history.begin());
    }
    editor.history.push_back(editor.answer);
  }
  editor.answer.clear();
  editor.cursor = 0;
  editor.overwrite = false;
  editor.typed.clear();
  editor.recalled = editor.history.size();
  editor.awaiting = LineEditor::Awaiting::nothing;
  editor.listOpen = false;
  editor.numberAsked = false;
  editor.searching = false;
}
