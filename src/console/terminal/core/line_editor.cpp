// SPDX-License-Identifier: MIT
#include "console/terminal/core/line_editor.h"

#include <string_view>

#include "console/terminal/core/characters.h"

namespace {

bool isSpaceAt(const std::string& text, std::size_t at) {
  return text[at] == ' ' || text[at] == '\t';
}

// The start of the word before `at`, and the start of the word after it;
// the end of the word after `at`, spaces before it skipped. A space is
// never part of a UTF-8 character, so all are characters' starts.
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

std::size_t wordEnd(const std::string& text, std::size_t at) {
  while (at < text.size() && isSpaceAt(text, at)) {
    ++at;
  }
  while (at < text.size() && !isSpaceAt(text, at)) {
    ++at;
  }
  return at;
}

// Every change to the answer's text is made by these two, so that its
// characters change with it. Going back a character, the characters tell
// where; going forward, the text does, from wherever the cursor is.
void replaceText(LineEditor& editor, std::size_t from, std::size_t to, std::string_view text) {
  editor.answer.replace(from, to - from, text);
  replaceInAnswer(editor.characters, from, to, text);
}

void setText(LineEditor& editor, std::string_view text) {
  editor.answer.assign(text);
  setAnswer(editor.characters, text);
}

void show(LineEditor& editor, const std::string& answer) {
  setText(editor, answer);
  editor.cursor = answer.size();
}

// Bytes that are no character of their own may join the ones around them
// into one (a lone lead byte typed before a lone continuation byte, a
// letter before a combining mark): a cursor that falls inside such a
// character goes to its end after an insert, to its start after an erase.
void insert(LineEditor& editor, const std::string& text) {
  std::size_t replaced = 0;
  if (editor.overwrite && editor.cursor < editor.answer.size()) {
    replaced = nextCharacter(editor.answer, editor.cursor) - editor.cursor;
  }
  if (editor.answer.size() - replaced + text.size() > kLongestAnswer) {
    editor.bell = true;
    return;
  }
  replaceText(editor, editor.cursor, editor.cursor + replaced, text);
  editor.cursor = characterEdge(editor.characters, editor.cursor + text.size(), true);
}

void erase(LineEditor& editor, std::size_t from, std::size_t to) {
  replaceText(editor, from, to, {});
  editor.cursor = characterEdge(editor.characters, from, false);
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

std::size_t countCharacters(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i = nextCharacter(text, i)) {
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
      byteOfCharacter(previous, charactersBefore(editor.characters, editor.cursor));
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
  for (std::size_t i = countCharacters(copied); i > 0; --i) {
    replaced = nextCharacter(editor.answer, replaced);
  }
  if (editor.answer.size() - (replaced - editor.cursor) + copied.size() > kLongestAnswer) {
    editor.bell = true;
    return;
  }
  replaceText(editor, editor.cursor, replaced, copied);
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

// F8: the next earlier answer that starts with what is before the cursor,
// the cursor left where it is.
void recallByPrefix(LineEditor& editor) {
  const std::string prefix = editor.answer.substr(0, editor.cursor);
  const std::size_t found = searchHistory(editor, prefix, editor.recalled, true);
  if (found == editor.history.size()) {
    editor.bell = true;
    return;
  }
  const std::size_t cursor = editor.cursor;
  recall(editor, found);
  editor.cursor = cursor;
}

// Swaps the character before the cursor with the one at it, or the two
// before it at the end.
void transpose(LineEditor& editor) {
  const std::string& answer = editor.answer;
  std::size_t at = editor.cursor;
  if (at == answer.size()) {
    at = characterBefore(editor.characters, at);
  }
  if (at == 0 || answer.empty()) {
    editor.bell = true;
    return;
  }
  const std::size_t before = characterBefore(editor.characters, at);
  const std::size_t after = nextCharacter(answer, at);
  const std::string swapped = answer.substr(at, after - at) + answer.substr(before, at - before);
  replaceText(editor, before, after, swapped);
  editor.cursor = after;
}

// Ctrl+Y: the text last deleted, inserted even when overwriting.
void yank(LineEditor& editor) {
  if (editor.yanked.empty()) {
    editor.bell = true;
    return;
  }
  const bool overwrite = editor.overwrite;
  editor.overwrite = false;
  insert(editor, editor.yanked);
  editor.overwrite = overwrite;
}

// The keys that move the cursor: false for any other.
bool moveKey(LineEditor& editor, InputKind kind) {
  const std::string& answer = editor.answer;
  std::size_t& cursor = editor.cursor;
  switch (kind) {
    case InputKind::left:
      cursor = characterBefore(editor.characters, cursor);
      return true;
    case InputKind::right:
      cursor = nextCharacter(answer, cursor);
      return true;
    case InputKind::wordLeft:
      cursor = cursor == 0 ? 0 : wordBefore(answer, cursor);
      return true;
    case InputKind::wordRight:
      cursor = wordAfter(answer, cursor);
      return true;
    case InputKind::home:
      cursor = 0;
      return true;
    case InputKind::end:
      cursor = answer.size();
      return true;
    default:
      return false;
  }
}

// The keys that delete text: false for any other.
bool deleteKey(LineEditor& editor, InputKind kind) {
  const std::string& answer = editor.answer;
  const std::size_t cursor = editor.cursor;
  switch (kind) {
    case InputKind::backspace:
      if (cursor > 0) {
        erase(editor, characterBefore(editor.characters, cursor), cursor);
      }
      return true;
    case InputKind::deleteKey:
      if (cursor < answer.size()) {
        erase(editor, cursor, nextCharacter(answer, cursor));
      }
      return true;
    case InputKind::escape:
      erase(editor, 0, answer.size());
      return true;
    case InputKind::killLine:
      kill(editor, 0, answer.size());
      return true;
    case InputKind::eraseWord:
      if (cursor > 0) {
        kill(editor, wordBefore(answer, cursor), cursor);
      }
      return true;
    case InputKind::killToStart:
      kill(editor, 0, cursor);
      return true;
    case InputKind::killToEnd:
      kill(editor, cursor, answer.size());
      return true;
    case InputKind::deleteWordAfter:
      kill(editor, cursor, wordEnd(answer, cursor));
      return true;
    default:
      return false;
  }
}

// The keys that walk, search or forget the earlier answers: false for any
// other.
bool historyKey(LineEditor& editor, InputKind kind) {
  switch (kind) {
    case InputKind::up:
      if (editor.recalled > 0) {
        recall(editor, editor.recalled - 1);
      }
      return true;
    case InputKind::down:
      if (editor.recalled < editor.history.size()) {
        ++editor.recalled;
        show(editor, editor.recalled == editor.history.size() ? editor.typed
                                                              : editor.history[editor.recalled]);
      }
      return true;
    case InputKind::pageUp:
    case InputKind::pageDown:
      if (!editor.history.empty()) {
        recall(editor, kind == InputKind::pageUp ? 0 : editor.history.size() - 1);
      }
      return true;
    case InputKind::search:
      editor.mode = EditMode::search;
      editor.searched.clear();
      editor.found = editor.history.size();
      return true;
    case InputKind::forgetHistory:
      editor.history.clear();
      editor.recalled = 0;
      return true;
    default:
      return false;
  }
}

// F7 and F9 work on the earlier answers: without any, the bell rings.
bool hasHistory(LineEditor& editor) {
  editor.bell = editor.bell || editor.history.empty();
  return !editor.history.empty();
}

// The Windows console's function keys.
EditOutcome functionKey(LineEditor& editor, int which) {
  switch (which) {
    case 1:
      copyPrevious(editor, 1, nullptr);
      break;
    case 2:
      editor.mode = EditMode::copyUpTo;
      break;
    case 3:
      copyPrevious(editor, 0, nullptr);
      break;
    case 4:
      editor.mode = EditMode::deleteUpTo;
      break;
    case 5:
      historyKey(editor, InputKind::up);
      break;
    case 6:
      return editor.answer.empty() ? EditOutcome::endOfInput : EditOutcome::part;
    case 7:
      if (hasHistory(editor)) {
        editor.mode = EditMode::list;
        editor.listSelected =
            editor.recalled < editor.history.size() ? editor.recalled : editor.history.size() - 1;
      }
      break;
    case 8:
      recallByPrefix(editor);
      break;
    case 9:
      if (hasHistory(editor)) {
        editor.mode = EditMode::number;
        editor.numberTyped.clear();
      }
      break;
    default:
      break;
  }
  return EditOutcome::editing;
}

// A key while the answer is edited.
EditOutcome editingKey(LineEditor& editor, const InputEvent& key) {
  if (moveKey(editor, key.kind) || deleteKey(editor, key.kind) || historyKey(editor, key.kind)) {
    return EditOutcome::editing;
  }
  switch (key.kind) {
    case InputKind::text:
      insert(editor, key.text);
      break;
    case InputKind::enter:
      return EditOutcome::line;
    case InputKind::endOfFile:
      return editor.answer.empty() ? EditOutcome::endOfInput : EditOutcome::part;
    case InputKind::insert:
      editor.overwrite = !editor.overwrite;
      break;
    case InputKind::yank:
      yank(editor);
      break;
    case InputKind::transpose:
      transpose(editor);
      break;
    case InputKind::function:
      return functionKey(editor, key.functionKey);
    case InputKind::cancel:
    case InputKind::otherControl:
      editor.bell = true;
      break;
    default:
      // Ctrl+L, which the terminal's side takes, and replies.
      break;
  }
  return EditOutcome::editing;
}

// A key while Ctrl+R searches: a key that is no search key ends the
// search, the answer found recalled, and then edits it.
EditOutcome searchKey(LineEditor& editor, const InputEvent& key) {
  switch (key.kind) {
    case InputKind::text:
      editor.searched += key.text;
      searchFrom(editor,
                 editor.found == editor.history.size() ? editor.history.size() : editor.found + 1);
      return EditOutcome::editing;
    case InputKind::backspace:
      editor.searched.erase(previousCharacter(editor.searched, editor.searched.size()));
      editor.found = editor.history.size();
      if (!editor.searched.empty()) {
        searchFrom(editor, editor.history.size());
      }
      return EditOutcome::editing;
    case InputKind::search:
      searchFrom(editor, editor.found);
      return EditOutcome::editing;
    case InputKind::escape:
    case InputKind::cancel:
      editor.mode = EditMode::editing;
      return EditOutcome::editing;
    default:
      editor.mode = EditMode::editing;
      if (editor.found < editor.history.size()) {
        recall(editor, editor.found);
      }
      return key.kind == InputKind::enter ? EditOutcome::line : editingKey(editor, key);
  }
}

// A key while F7's list is open.
EditOutcome listKey(LineEditor& editor, const InputEvent& key) {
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
    case InputKind::left:
    case InputKind::right:
      // Enter takes the answer as it is, Left and Right for editing.
      editor.mode = EditMode::editing;
      recall(editor, selected);
      return key.kind == InputKind::enter ? EditOutcome::line : EditOutcome::editing;
    case InputKind::escape:
      editor.mode = EditMode::editing;
      break;
    default:
      editor.bell = true;
      break;
  }
  return EditOutcome::editing;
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
      editor.mode = EditMode::editing;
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
      editor.mode = EditMode::editing;
      break;
    default:
      editor.bell = true;
      break;
  }
}

// F2 or F4 got the key they waited for.
void awaitedKey(LineEditor& editor, const InputEvent& key) {
  const EditMode awaiting = editor.mode;
  editor.mode = EditMode::editing;
  if (key.kind != InputKind::text) {
    return;
  }
  if (awaiting == EditMode::copyUpTo) {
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

// The prompt shown while a number is asked or a search goes on, as the
// mode has it now.
void showPrompt(LineEditor& editor) {
  std::string shown;
  if (editor.mode == EditMode::number) {
    shown = "Number of an earlier answer: " + editor.numberTyped;
    editor.promptCursor = shown.size();
  } else if (editor.mode == EditMode::search) {
    shown = "Search for \"" + editor.searched;
    editor.promptCursor = shown.size();
    shown += "\": ";
    if (editor.found < editor.history.size()) {
      shown += editor.history[editor.found];
    }
  } else {
    return;
  }
  setAnswer(editor.prompt, shown);
}

}  // namespace

Answer& lineShown(LineEditor& editor, std::size_t& cursor) {
  if (editor.mode == EditMode::number || editor.mode == EditMode::search) {
    cursor = editor.promptCursor;
    return editor.prompt;
  }
  cursor = editor.cursor;
  return editor.characters;
}

std::string listLine(const LineEditor& editor, std::size_t index) {
  return std::to_string(index) + ": " + editor.history[index];
}

EditOutcome applyKey(LineEditor& editor, const InputEvent& key) {
  EditOutcome outcome = EditOutcome::editing;
  switch (editor.mode) {
    case EditMode::editing:
      outcome = editingKey(editor, key);
      break;
    case EditMode::copyUpTo:
    case EditMode::deleteUpTo:
      awaitedKey(editor, key);
      break;
    case EditMode::list:
      outcome = listKey(editor, key);
      break;
    case EditMode::number:
      numberKey(editor, key);
      break;
    case EditMode::search:
      outcome = searchKey(editor, key);
      break;
  }
  showPrompt(editor);
  return outcome;
}

void startNewAnswer(LineEditor& editor, bool keepInHistory) {
  if (keepInHistory && !editor.answer.empty() &&
      (editor.history.empty() || editor.history.back() != editor.answer)) {
    if (editor.history.size() == kHistorySize) {
      editor.history.pop_front();
    }
    editor.history.push_back(editor.answer);
  }
  setText(editor, {});
  editor.cursor = 0;
  editor.overwrite = false;
  editor.typed.clear();
  editor.recalled = editor.history.size();
  editor.mode = EditMode::editing;
}
