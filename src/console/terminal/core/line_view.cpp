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

// The answer's characters from `start`, and the place after the last.
std::vector<DrawnCharacter> layOut(std::string_view answer, ScreenPlace start, int width,
                                   ScreenPlace& end) {
  std::vector<DrawnCharacter> characters;
  ScreenPlace at = start;
  for (std::size_t i = 0; i < answer.size();) {
    DrawnCharacter character;
    character.begin = i;
    character.end = nextCharacter(answer, i);
    const std::string_view bytes = answer.substr(i, character.end - i);
    char32_t c = 0;
    int columns = 1;
    if (decodeUtf8(answer, i, c) == 0) {
      character.shown = "?";
    } else if (c == '\t') {
      const ScreenPlace from = normalised(at, width);
      columns = std::min(kTabStop - from.column % kTabStop, width - from.column);
      character.shown.assign(static_cast<std::size_t>(columns), ' ');
    } else if (c < 0x20 || c == 0x7f) {
      columns = 2;
      character.shown = {'^', static_cast<char>(c == 0x7f ? '?' : c + 0x40)};
    } else if (isControl(c)) {
      // A C1 control written as a character would act as one.
      character.shown = "?";
    } else {
      columns = codePointWidth(c);
      character.shown = std::string(bytes);
      if (columns == 0) {
        // Marks with nothing before them to combine with: on a space.
        columns = 1;
        character.shown.insert(0, 1, ' ');
      }
    }
    character.place = placeFor(at, columns, width, character.wrapped);
    at = {character.place.row, character.place.column + columns};
    characters.push_back(std::move(character));
    i = characters.back().end;
  }
  end = at;
  return characters;
}

// Moves the terminal's cursor to `target`.
void moveTo(LineView& view, std::string& out, ScreenPlace target) {
  target = normalised(target, view.width);
  ScreenPlace& cursor = view.cursor;
  const bool pending = cursor.column >= view.width;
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

// The question as it is written again: its text, tabs and colours, without
// its bell or any other control.
std::string questionShown(std::string_view question) {
  std::string shown;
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
    if (c >= 0x20 || c == '\t') {
      shown += static_cast<char>(c);
    }
  }
  return shown;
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
    const std::size_t next = nextCharacter(shown, i);
    char32_t c = 0;
    int columns = 1;
    if (decodeUtf8(shown, i, c) != 0) {
      columns = codePointWidth(c);
    }
    bool wrapped = false;
    const ScreenPlace place = placeFor(at, columns, width, wrapped);
    if (i <= limit && place.row > at.row && place.column == 0) {
      rowStart = i;
    }
    at = {place.row, place.column + columns};
    i = next;
  }
  return at;
}

}  // namespace

LineView viewAfterQuestion(std::string_view question, int width) {
  LineView view;
  view.width = std::max(width, 2);
  view.question = std::string(question);
  const std::string shown = questionShown(question);
  std::size_t rowStart = 0;
  const ScreenPlace at = placeAfterShown(shown, view.width, 0, rowStart);
  view.answerStart = at;
  view.drawnEnd = at;
  view.cursor = at;
  return view;
}

std::string drawAnswer(LineView& view, std::string_view answer, std::size_t cursor) {
  const int width = view.width;
  ScreenPlace end;
  std::vector<DrawnCharacter> characters = layOut(answer, view.answerStart, width, end);
  std::size_t same = 0;
  while (same < characters.size() && same < view.drawn.size() &&
         characters[same].shown == view.drawn[same].shown &&
         characters[same].wrapped == view.drawn[same].wrapped &&
         samePlace(characters[same].place, view.drawn[same].place)) {
    ++same;
  }
  std::string out;
  if (same < characters.size() || same < view.drawn.size()) {
    if (same < characters.size()) {
      const DrawnCharacter& first = characters[same];
      moveTo(view, out, first.wrapped ? ScreenPlace{first.place.row - 1, width - 1} : first.place);
      for (std::size_t i = same; i < characters.size(); ++i) {
        if (characters[i].wrapped) {
          out += ' ';
        }
        out += characters[i].shown;
      }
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
  view.drawn = std::move(characters);
  view.drawnEnd = end;
  ScreenPlace target = end;
  for (const DrawnCharacter& character : view.drawn) {
    if (character.begin == cursor) {
      target = character.place;
      break;
    }
  }
  moveTo(view, out, target);
  return out;
}

std::string moveToEnd(LineView& view) {
  std::string out;
  const ScreenPlace end = view.drawnEnd;
  if (samePlace(view.cursor, end)) {
    return out;
  }
  moveTo(view, out, end.column >= view.width ? ScreenPlace{end.row, view.width - 1} : end);
  return out;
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

std::string redrawAll(LineView& view, int rowsUp, int width, std::string_view answer,
                      std::size_t cursor) {
  std::string out;
  if (rowsUp > 0) {
    out += cursorMove(rowsUp, 'A');
  }
  out += '\r';
  out += kEraseBelow;
  view = viewAfterQuestion(view.question, width);
  out += questionShown(view.question);
  out += drawAnswer(view, answer, cursor);
  return out;
}
