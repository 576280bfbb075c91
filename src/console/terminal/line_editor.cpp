// SPDX-License-Identifier: MIT
#include "console/terminal/line_editor.h"

#include "console/terminal/line_view.h"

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
    return;
  }
  editor.answer.replace(editor.cursor, replaced, text);
  editor.cursor = atCharacterStart(editor.answer, editor.cursor + text.size(), true);
}

void erase(LineEditor& editor, std::size_t from, std::size_t to) {
  editor.answer.erase(from, to - from);
  editor.cursor = atCharacterStart(editor.answer, from, false);
}

}  // namespace

EditOutcome applyKey(LineEditor& editor, const InputEvent& key) {
  std::string& answer = editor.answer;
  std::size_t& cursor = editor.cursor;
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
        if (editor.recalled == editor.history.size()) {
          editor.typed = answer;
        }
        --editor.recalled;
        show(editor, editor.history[editor.recalled]);
      }
      break;
    case InputKind::down:
      if (editor.recalled < editor.history.size()) {
        ++editor.recalled;
        show(editor, editor.recalled == editor.history.size() ? editor.typed
                                                              : editor.history[editor.recalled]);
      }
      break;
    case InputKind::insert:
      editor.overwrite = !editor.overwrite;
      break;
    case InputKind::escape:
    case InputKind::killLine:
      erase(editor, 0, answer.size());
      break;
    case InputKind::eraseWord:
      if (cursor > 0) {
        const std::size_t to = cursor;
        erase(editor, wordBefore(answer, to), to);
      }
      break;
    case InputKind::colourReport:
    case InputKind::deviceAttributes:
    case InputKind::cursorReport:
    case InputKind::titleReport:
      break;
  }
  return EditOutcome::editing;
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
}
