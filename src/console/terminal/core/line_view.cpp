// SPDX-License-Identifier: MIT
#include "console/terminal/core/line_view.h"

#include <algorithm>

#include "console/terminal/core/characters.h"
#include "console/terminal/core/escapes.h"

namespace {

// The next place for a character `columns` wide written at `at`; `wrapped`
// when a double-width one does not fit the row's last column.
ScreenPlace placeFor(ScreenPlace at, int columns, int width, bool& wrapped) {
  wrapped = false;
  if (columns > 0 && at.column + columns > width) {
    wrapped = at.column < width;
    return {at.row + 1, 0};
  }
  return at;
}

ScreenPlace normalised(ScreenPlace place, int width) {
  if (place.column >= width) {
    return {place.row + 1, 0};
  }
  return place;
}

bool before(ScreenPlace a, ScreenPlace b, int width) {
  a = normalised(a, width);
  b = normalised(b, width);
  return a.row < b.row || (a.row == b.row && a.column < b.column);
}

bool samePlace(ScreenPlace a, ScreenPlace b) {
  return a.row == b.row && a.column == b.column;
}

// Where `character` falls when the one before it ends at `at`.
DrawnCharacter placeOf(const AnswerCharacter& character, ScreenPlace at, int width) {
  DrawnCharacter drawn;
  drawn.character = character;
  drawn.columns = character.columns;
  if (character.shown == Shown::tab) {
    const ScreenPlace from = normalised(at, width);
    drawn.columns = std::min(kTabStop - from.column % kTabStop, width - from.column);
  }
  drawn.place = placeFor(at, drawn.columns, width, drawn.wrapped);
  return drawn;
}

// Whether a character of `text`, drawn as `now`, shows on the screen as
// `was` of the answer drawn does: at the same place, with the same bytes.
// Before byte `common` the two texts are the same: there the same bytes
// shown the same way show the same.
bool drawnAlike(const LineView& view, std::string_view text, std::size_t common,
                const DrawnCharacter& now, const DrawnCharacter& was) {
  if (now.wrapped != was.wrapped || !samePlace(now.place, was.place)) {
    return false;
  }
  const AnswerCharacter& character = now.character;
  if (character.end <= common && character.begin == was.character.begin &&
      character.end == was.character.end && character.shown == was.character.shown &&
      now.columns == was.columns) {
    return true;
  }
  std::string nowRoom;
  std::string wasRoom;
  return shownBytes(text, character, now.columns, nowRoom) ==
         shownBytes(view.drawnText, was.character, was.columns, wasRoom);
}

// Lays `answer` out over what the view holds, from the columns its
// characters take, and finds the place after the last: the index of the
// first character not drawn as it is, or the end of the shorter answer,
// comes back. The characters before the first that changed since the view
// drew this answer keep their places, and are as they were drawn.
std::size_t layOut(LineView& view, Answer& answer, ScreenPlace& end) {
  const std::string& text = answer.text;
  std::string& drawnText = view.drawnText;
  const std::size_t count = answer.characters.size();
  std::size_t same = std::min(count, view.drawn.size());
  const std::size_t from = view.drawnFrom == &answer ? std::min(answer.changedFrom, same) : 0;
  view.drawnFrom = &answer;
  answer.changedFrom = count;
  // Before byte `start` the two texts are the same.
  const std::size_t start = from < count ? answer.characters[from].begin : text.size();
  const std::size_t shorter = std::min(text.size(), drawnText.size());
  const std::size_t common =
      static_cast<std::size_t>(std::mismatch(text.begin() + static_cast<std::ptrdiff_t>(start),
                                             text.begin() + static_cast<std::ptrdiff_t>(shorter),
                                             drawnText.begin() + static_cast<std::ptrdiff_t>(start))
                                   .first -
                               text.begin());
  view.drawn.resize(count);
  ScreenPlace at = view.answerStart;
  if (from > 0) {
    const DrawnCharacter& last = view.drawn[from - 1];
    at = {last.place.row, last.place.column + last.columns};
  }
  for (std::size_t i = from; i < count; ++i) {
    const DrawnCharacter now = placeOf(answer.characters[i], at, view.width);
    if (i < same && !drawnAlike(view, text, common, now, view.drawn[i])) {
      same = i;
    }
    view.drawn[i] = now;
    at = {now.place.row, now.place.column + now.columns};
  }
  drawnText.replace(start, std::string::npos, text, start, std::string::npos);
  end = at;
  return same;
}

// Appends the bytes of the characters drawn from `from` on.
void appendDrawn(const LineView& view, std::size_t from, std::string& out) {
  std::string room;
  const std::vector<DrawnCharacter>& all = view.drawn;
  for (std::size_t i = from; i < all.size(); ++i) {
    if (all[i].wrapped) {
      out += ' ';
    }
    if (all[i].character.shown != Shown::itself) {
      out += shownBytes(view.drawnText, all[i].character, all[i].columns, room);
      continue;
    }
    // Characters written as their bytes, one after another in the text: in
    // one piece, up to one that is not or that wraps.
    std::size_t last = i;
    while (last + 1 < all.size() && all[last + 1].character.shown == Shown::itself &&
           !all[last + 1].wrapped) {
      ++last;
    }
    const std::size_t begin = all[i].character.begin;
    out.append(view.drawnText, begin, all[last].character.end - begin);
    i = last;
  }
}

// Moves the terminal's cursor, at `cursor` in a window `width` wide, to
// `target`.
void moveCursor(ScreenPlace& cursor, int width, std::string& out, ScreenPlace target) {
  target = normalised(target, width);
  const bool pending = cursor.column >= width;
  if (pending && samePlace(target, {cursor.row + 1, 0})) {
    return;
  }
  if (!pending && samePlace(target, cursor)) {
    return;
  }
  bool columnKnown = !pending;
  if (target.row < cursor.row) {
    out += cursorMove(cursor.row - target.row, 'A');
  } else if (target.row > cursor.row) {
    // Line feeds: they make the rows that are not there yet.
    out.append(static_cast<std::size_t>(target.row - cursor.row), '\n');
    columnKnown = false;
  }
  if (columnKnown && target.column == cursor.column) {
  } else if (columnKnown && target.column == cursor.column - 1) {
    out += '\b';
  } else if (columnKnown && target.column < cursor.column) {
    out += cursorMove(cursor.column - target.column, 'D');
  } else if (columnKnown && target.column > cursor.column) {
    out += cursorMove(target.column - cursor.column, 'C');
  } else {
    out += '\r';
    if (target.column > 0) {
      out += cursorMove(target.column, 'C');
    }
  }
  cursor = target;
}

void moveTo(LineView& view, std::string& out, ScreenPlace target) {
  moveCursor(view.cursor, view.width, out, target);
}

// The move to the end of the answer drawn, on its last row, from `cursor`.
std::string moveToEndFrom(ScreenPlace& cursor, const LineView& view) {
  std::string out;
  const ScreenPlace end = view.drawnEnd;
  if (!samePlace(cursor, end)) {
    moveCursor(cursor, view.width, out,
               end.column >= view.width ? ScreenPlace{end.row, view.width - 1} : end);
  }
  return out;
}

// The question as it is written again: its text, tabs and colours, without
// its bell or any other control, appended to `shown`.
void appendQuestionShown(std::string_view question, std::string& shown) {
  for (std::size_t i = 0; i < question.size(); ++i) {
    const auto c = static_cast<unsigned char>(question[i]);
    if (c == 0x1b && i + 1 < question.size() && question[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < question.size() && static_cast<unsigned char>(question[j]) >= 0x20 &&
             static_cast<unsigned char>(question[j]) <= 0x3f) {
        ++j;
      }
      if (j < question.size() && question[j] == 'm') {
        shown.append(question.substr(i, j + 1 - i));
      }
      i = j;
      continue;
    }
    if (c == 0x1b && i + 1 < question.size() && question[i + 1] == ']') {
      std::size_t j = i + 2;
      while (j < question.size() && question[j] != '\a' &&
             !(question[j] == 0x1b && j + 1 < question.size() && question[j + 1] == '\\')) {
        ++j;
      }
      i = j < question.size() && question[j] == 0x1b ? j + 1 : j;
      continue;
    }
    if (c == 0x1b) {
      ++i;
      continue;
    }
    // Text, up to the next control but a tab, in one piece.
    std::size_t j = i + printableAsciiRun(question, i);
    while (j < question.size() &&
           (static_cast<unsigned char>(question[j]) >= 0x20 || question[j] == '\t')) {
      ++j;
      j += printableAsciiRun(question, j);
    }
    shown.append(question.substr(i, j - i));
    i = j > i ? j - 1 : i;
  }
}

std::string questionShown(std::string_view question) {
  std::string shown;
  appendQuestionShown(question, shown);
  return shown;
}

// Where `count` characters one column wide put the cursor from `at`.
ScreenPlace afterColumns(ScreenPlace at, int count, int width) {
  const int total = at.column + count;
  if (total <= width) {
    return {at.row, total};
  }
  return {at.row + (total - 1) / width, (total - 1) % width + 1};
}

// Where the terminal puts the characters of `shown`, a question as it is
// shown, from a screen row's start; where the rows start is noted in
// `rowStart`: the last start at or before byte `limit`.
ScreenPlace placeAfterShown(const std::string& shown, int width, std::size_t limit,
                            std::size_t& rowStart) {
  ScreenPlace at;
  rowStart = 0;
  for (std::size_t i = 0; i < shown.size();) {
    if (i <= limit && at.column == 0 && at.row > 0) {
      rowStart = i;
    }
    if (shown[i] == 0x1b) {
      i = shown.find('m', i) + 1;
      continue;
    }
    if (shown[i] == '\t') {
      const ScreenPlace from = normalised(at, width);
      if (i <= limit && from.row > at.row) {
        rowStart = i;
      }
      at = {from.row, std::min((from.column / kTabStop + 1) * kTabStop, width - 1)};
      ++i;
      continue;
    }
    if (i > limit) {
      // Past the limit, no row start is noted: printable ASCII that no mark
      // joins takes one column a byte, a run at a time.
      std::size_t j = i + printableAsciiRun(shown, i);
      if (j > i && j < shown.size() && static_cast<unsigned char>(shown[j]) >= 0x80) {
        --j;
      }
      if (j > i) {
        at = afterColumns(at, static_cast<int>(j - i), width);
        i = j;
        continue;
      }
    }
    const Character character = characterAt(shown, i);
    const int columns = characterColumns(character);
    bool wrapped = false;
    const ScreenPlace place = placeFor(at, columns, width, wrapped);
    if (i <= limit && place.row > at.row && place.column == 0) {
      rowStart = i;
    }
    at = {place.row, place.column + columns};
    i = character.end;
  }
  return at;
}

}  // namespace

LineView viewAfterQuestion(std::string_view question, int width) {
  LineView view;
  restartView(view, question, width);
  return view;
}

void restartView(LineView& view, std::string_view question, int width) {
  view.width = std::max(width, 2);
  ScreenPlace at;
  if (printableAsciiRun(question, 0) == question.size()) {
    // Plain text, as most questions are: shown as it is, a column a byte.
    view.question.assign(question);
    at = afterColumns(at, static_cast<int>(question.size()), view.width);
  } else {
    view.question.clear();
    appendQuestionShown(question, view.question);
    std::size_t rowStart = 0;
    at = placeAfterShown(view.question, view.width, 0, rowStart);
  }
  view.answerStart = at;
  view.drawnText.clear();
  view.drawn.clear();
  view.drawnFrom = nullptr;
  view.drawnEnd = at;
  view.cursor = at;
}

std::string drawAnswer(LineView& view, Answer& answer, std::size_t cursor) {
  const int width = view.width;
  const std::size_t drawnCount = view.drawn.size();
  ScreenPlace end;
  const std::size_t same = layOut(view, answer, end);
  const std::size_t count = answer.characters.size();
  std::string out;
  if (same < count || same < drawnCount) {
    if (same < count) {
      const DrawnCharacter& first = view.drawn[same];
      moveTo(view, out, first.wrapped ? ScreenPlace{first.place.row - 1, width - 1} : first.place);
      appendDrawn(view, same, out);
      view.cursor = end;
    } else {
      moveTo(view, out, end);
    }
    if (before(end, view.drawnEnd, width)) {
      // What is left of the longer answer drawn before.
      if (view.cursor.column >= width) {
        // Past a full row, where an erase would take the row's last
        // character: to the start of the next row, which the old answer
        // reached.
        out += "\n\r";
        view.cursor = {view.cursor.row + 1, 0};
      }
      const ScreenPlace old = view.drawnEnd;
      const int lastRow = old.column == 0 ? old.row - 1 : old.row;
      out += lastRow > view.cursor.row ? kEraseBelow : kEraseRight;
    }
  }
  view.drawnEnd = end;
  const std::size_t at = charactersBefore(answer, cursor);
  const bool starts = at < count && answer.characters[at].begin == cursor;
  moveTo(view, out, starts ? view.drawn[at].place : end);
  return out;
}

std::string answerAsDrawn(const LineView& view) {
  std::string out;
  appendDrawn(view, 0, out);
  return out;
}

std::string moveToEnd(LineView& view) {
  return moveToEndFrom(view.cursor, view);
}

std::string endMove(const LineView& view) {
  ScreenPlace cursor = view.cursor;
  return moveToEndFrom(cursor, view);
}

int rowsUpAfterResize(const LineView& view, int width, int reportedColumn) {
  width = std::max(width, 2);
  const int row = view.cursor.row;
  const int column = std::min(view.cursor.column, view.width - 1);
  const int kept = std::min(column, width - 1);
  const int wrapped = (row * view.width + column) % width;
  if (reportedColumn == wrapped && reportedColumn != kept) {
    return (row * view.width + column) / width;
  }
  if (reportedColumn == kept && reportedColumn != wrapped) {
    return row;
  }
  return std::min(row, (row * view.width + column) / width);
}

std::string rowTail(std::string_view question, int width, std::size_t atLeast) {
  const std::string shown = questionShown(question);
  if (shown.size() <= atLeast) {
    return shown;
  }
  std::size_t rowStart = 0;
  placeAfterShown(shown, std::max(width, 2), shown.size() - atLeast, rowStart);
  return shown.substr(rowStart);
}

std::string redrawAll(LineView& view, int rowsUp, int width, Answer& answer, std::size_t cursor,
                      std::string_view paintErased) {
  std::string out;
  if (rowsUp > 0) {
    out += cursorMove(rowsUp, 'A');
  }
  out += '\r';
  out += kEraseBelow;
  out += paintErased;
  const std::string question = std::move(view.question);
  restartView(view, question, width);
  out += view.question;
  out += drawAnswer(view, answer, cursor);
  return out;
}
