// SPDX-License-Identifier: MIT
#include "console/terminal/line_view.h"

#include <algorithm>

namespace {

// Lays a question and the answer after it out in character cells, and returns the terminal output
// that turns the last drawing into the new one. Places are counted from the screen row where the
// question starts; a column equal to the width means a full row that the terminal has not wrapped
// yet. viewAfterQuestion makes a view, drawAnswer compares a new layout with the one it holds, and
// redrawAll starts over from a new view. The view's cursor moves while output is built, so the
// output must be written whole and in order.
constexpr int kTabStop = 8;

struct Range {
  char32_t first;
  char32_t last;
};

// Double-width code points: the East Asian wide and fullwidth blocks, and
// the emoji blocks.
constexpr Range kWide[] = {
    {0x1100, 0x115f},   {0x231a, 0x231b},   {0x2329, 0x232a},   {0x23e9, 0x23ec},
    {0x23f0, 0x23f0},   {0x23f3, 0x23f3},   {0x25fd, 0x25fe},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267f, 0x267f},   {0x2693, 0x2693},   {0x26a1, 0x26a1},
    {0x26aa, 0x26ab},   {0x26bd, 0x26be},   {0x26c4, 0x26c5},   {0x26ce, 0x26ce},
    {0x26d4, 0x26d4},   {0x26ea, 0x26ea},   {0x26f2, 0x26f3},   {0x26f5, 0x26f5},
    {0x26fa, 0x26fa},   {0x26fd, 0x26fd},   {0x2705, 0x2705},   {0x270a, 0x270b},
    {0x2728, 0x2728},   {0x274c, 0x274c},   {0x274e, 0x274e},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27b0, 0x27b0},   {0x27bf, 0x27bf},
    {0x2b1b, 0x2b1c},   {0x2b50, 0x2b50},   {0x2b55, 0x2b55},   {0x2e80, 0x303e},
    {0x3041, 0x33ff},   {0x3400, 0x4dbf},   {0x4e00, 0x9fff},   {0xa000, 0xa4cf},
    {0xa960, 0xa97f},   {0xac00, 0xd7a3},   {0xf900, 0xfaff},   {0xfe10, 0xfe19},
    {0xfe30, 0xfe6f},   {0xff00, 0xff60},   {0xffe0, 0xffe6},   {0x16fe0, 0x16fe4},
    {0x17000, 0x18aff}, {0x1b000, 0x1b2ff}, {0x1f004, 0x1f004}, {0x1f0cf, 0x1f0cf},
    {0x1f18e, 0x1f18e}, {0x1f191, 0x1f19a}, {0x1f200, 0x1f251}, {0x1f300, 0x1f64f},
    {0x1f680, 0x1f6ff}, {0x1f7e0, 0x1f7eb}, {0x1f900, 0x1f9ff}, {0x1fa70, 0x1faff},
    {0x20000, 0x2fffd}, {0x30000, 0x3fffd},
};

// Zero-width code points: combining marks, joiners and variation
// selectors.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd},   {0x05bf, 0x05bf},   {0x05c1, 0x05c2},
    {0x05c4, 0x05c5}, {0x05c7, 0x05c7}, {0x0610, 0x061a},   {0x064b, 0x065f},   {0x0670, 0x0670},
    {0x06d6, 0x06dc}, {0x06df, 0x06e4}, {0x0e31, 0x0e31},   {0x0e34, 0x0e3a},   {0x0e47, 0x0e4e},
    {0x1160, 0x11ff}, {0x1ab0, 0x1aff}, {0x1dc0, 0x1dff},   {0x200b, 0x200f},   {0x2028, 0x202e},
    {0x2060, 0x2064}, {0x20d0, 0x20ff}, {0x302a, 0x302f},   {0x3099, 0x309a},   {0xfe00, 0xfe0f},
    {0xfe20, 0xfe2f}, {0xfeff, 0xfeff}, {0x1f3fb, 0x1f3ff}, {0xe0000, 0xe0fff},
};

// A binary search, so the ranges must be sorted and must not overlap. The one candidate is the
// last range that starts at or before `c`: for 0x2330 it is 0x2329-0x232a, which does not reach
// it, so the result is false.
template <std::size_t N>
bool within(const Range (&ranges)[N], char32_t c) {
  const Range* range = std::upper_bound(
      ranges, ranges + N, c, [](char32_t value, const Range& r) { return value < r.first; });
  return range != ranges && c <= (range - 1)->last;
}

// The code point of the UTF-8 character at `at` and its length in bytes,
// or length 0 where the bytes are no character.
std::size_t decodeAt(std::string_view text, std::size_t at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t lowest = 0;
  // Leads 0xc0 and 0xc1 are refused here, as they could only begin overlong forms of ASCII;
  // `lowest` catches the longer overlong forms below.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    c = lead & 0x1f;
    lowest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    c = lead & 0x0f;
    lowest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    c = lead & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  // A character cut off by the end of the text is none, so its bytes are then taken one at a time.
  if (at + length > text.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if (next < 0x80 || next > 0xbf) {
      return 0;
    }
    c = (c << 6) | (next & 0x3f);
  }
  // The bytes e0 80 80 give 0, below 0x800, and f4 90 80 80 give 0x110000: both are refused. `c`
  // has been overwritten by then, so callers must go by the length.
  if (c < lowest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
    return 0;
  }
  return length;
}

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// The next place for a character `columns` wide written at `at`; `wrapped`
// when a double-width one does not fit the row's last column.
ScreenPlace placeFor(ScreenPlace at, int columns, int width, bool& wrapped) {
  wrapped = false;
  if (columns > 0 && at.column + columns > width) {
    // With a width of 80, two columns at column 79 leave a gap that has to be filled, so `wrapped`
    // is true; at column 80 the row is already full and the terminal wraps by itself.
    wrapped = at.column < width;
    return {at.row + 1, 0};
  }
  return at;
}

// A full row's end and the next row's start are one place for the next character: {0, 80} becomes
// {1, 0} in a window 80 wide.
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

// Compares without normalising, so a full row's end differs from the next row's start; moveTo and
// moveToEnd depend on telling them apart.
bool samePlace(ScreenPlace a, ScreenPlace b) {
  return a.row == b.row && a.column == b.column;
}

// `count` must be above 0: terminals take 0 as 1 in these moves.
std::string csi(int count, char final) {
  return "\x1b[" + std::to_string(count) + final;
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
    if (decodeAt(answer, i, c) == 0) {
      character.shown = "?";
    } else if (c == '\t') {
      const ScreenPlace from = normalised(at, width);
      // A tab stops at the row's end and never spills over: in a window 20 wide, at column 17, it
      // takes min(7, 3) = 3 columns. It is drawn as spaces because a real tab would leave old
      // characters standing under it.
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
    // The column may now equal the width; the next character that takes columns then goes to the
    // next row through placeFor.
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
  // Nothing is sent: the next character written makes the terminal wrap to this very place. The
  // view's cursor stays at the full row's end, which drawAnswer checks before it erases.
  if (pending && samePlace(target, {cursor.row + 1, 0})) {
    return;
  }
  if (!pending && samePlace(target, cursor)) {
    return;
  }
  bool columnKnown = !pending;
  if (target.row < cursor.row) {
    out += csi(cursor.row - target.row, 'A');
  } else if (target.row > cursor.row) {
    // Line feeds: they make the rows that are not there yet.
    out.append(static_cast<std::size_t>(target.row - cursor.row), '\n');
    // The terminal driver may turn a line feed into a carriage return and line feed, so the column
    // is no longer certain.
    columnKnown = false;
  }
  if (columnKnown && target.column == cursor.column) {
  } else if (columnKnown && target.column == cursor.column - 1) {
    out += '\b';
  } else if (columnKnown && target.column < cursor.column) {
    out += csi(cursor.column - target.column, 'D');
  } else if (columnKnown && target.column > cursor.column) {
    out += csi(target.column - cursor.column, 'C');
  } else {
    // From an uncertain column the way goes through column 0: from {0, 5} to {2, 3} the output is
    // two line feeds, a carriage return and a move of 3 to the right.
    out += '\r';
    if (target.column > 0) {
      out += csi(target.column, 'C');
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
      // Only colour sequences are kept, so an ESC in the result always begins one that ends in
      // 'm'. placeAfterShown relies on this.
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
      // Stops on the last byte of the terminator, BEL or ESC \, and the loop steps past it. A
      // string without an end takes the rest of the question with it.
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
      // The 'm' is sure to be found, as questionShown keeps no other sequence; were it missing,
      // npos + 1 would be 0 and the loop would start again.
      i = shown.find('m', i) + 1;
      continue;
    }
    if (shown[i] == '\t') {
      const ScreenPlace from = normalised(at, width);
      if (i <= limit && from.row > at.row) {
        rowStart = i;
      }
      // The question's tabs are written as real tabs, which stop at the last column and do not
      // fill the row: at column 17 of 20 the next stop would be 24, so the cursor stands at 19.
      at = {from.row, std::min((from.column / kTabStop + 1) * kTabStop, width - 1)};
      ++i;
      continue;
    }
    const std::size_t next = nextCharacter(shown, i);
    char32_t c = 0;
    int columns = 1;
    if (decodeAt(shown, i, c) != 0) {
      columns = codePointWidth(c);
    }
    bool wrapped = false;
    const ScreenPlace place = placeFor(at, columns, width, wrapped);
    // `i` is the first byte on a new row. Later starts replace earlier ones until `limit` is
    // passed.
    if (i <= limit && place.row > at.row && place.column == 0) {
      rowStart = i;
    }
    at = {place.row, place.column + columns};
    i = next;
  }
  return at;
}

}  // namespace

int codePointWidth(char32_t c) {
  // Asked first because the tables overlap: 0x3099 lies within the wide range 0x3041-0x33ff, yet
  // it is a combining mark and takes no column.
  if (within(kZeroWidth, c)) {
    return 0;
  }
  return within(kWide, c) ? 2 : 1;
}

std::size_t nextCharacter(std::string_view text, std::size_t at) {
  if (at >= text.size()) {
    return text.size();
  }
  char32_t c = 0;
  const std::size_t length = decodeAt(text, at, c);
  // A byte that decodes to nothing is a character by itself, so the result is past `at` whenever
  // `at` is inside the text, and loops over the text end.
  if (length == 0) {
    return at + 1;
  }
  std::size_t end = at + length;
  // A control takes no marks, since it is shown as other characters; a mark after it starts a
  // character of its own.
  if (isControl(c)) {
    return end;
  }
  // Zero-width characters belong to the one before them.
  while (end < text.size()) {
    char32_t mark = 0;
    const std::size_t markLength = decodeAt(text, end, mark);
    if (markLength == 0 || isControl(mark) || codePointWidth(mark) != 0) {
      break;
    }
    end += markLength;
  }
  return end;
}

std::size_t previousCharacter(std::string_view text, std::size_t at) {
  std::size_t start = 0;
  // Walks from the start, as where a character begins depends on the bytes before it. For "e" and
  // a two-byte combining accent, `at` 3 gives 0, so both go together.
  for (std::size_t i = 0; i < at && i < text.size(); i = nextCharacter(text, i)) {
    start = i;
  }
  return start;
}

LineView viewAfterQuestion(std::string_view question, int width) {
  LineView view;
  // A double-width character or a control shown as ^A needs two columns and would fit no row of a
  // narrower window.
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
  // Characters alike in text, place and wrapping are already on the screen; all from the first
  // difference on is written again.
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
      // A wrapped character left the last column of the row above empty, so writing starts there
      // with a space that covers whatever stood in it.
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
      // An end at column 0 has nothing on its own row. With the old end at {1, 5} and the cursor
      // on row 0, the erase must reach the screen's end; on one row, erasing to the row's end is
      // enough.
      const int lastRow = old.column == 0 ? old.row - 1 : old.row;
      out += lastRow > view.cursor.row ? "\x1b[J" : "\x1b[K";
    }
  }
  view.drawn = std::move(characters);
  view.drawnEnd = end;
  // A cursor at the end of the answer matches no character's start and stays at `end`.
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
  // moveTo would take a full row's end as the next row's start, and a line end written after it
  // would leave an empty row; the last column keeps the cursor on the answer's row.
  moveTo(view, out, end.column >= view.width ? ScreenPlace{end.row, view.width - 1} : end);
  return out;
}

int rowsUpAfterResize(const LineView& view, int width, int reportedColumn) {
  width = std::max(width, 2);
  const int row = view.cursor.row;
  const int column = std::min(view.cursor.column, view.width - 1);
  const int kept = std::min(column, width - 1);
  // Where the cursor stands if the terminal wrapped the rows anew, while `kept` is its column if
  // it did not. From row 1, column 10 of 80 to a width of 30, offset 90 gives column 0 on row 3,
  // against column 10 on row 1.
  const int wrapped = (row * view.width + column) % width;
  if (reportedColumn == wrapped && reportedColumn != kept) {
    return (row * view.width + column) / width;
  }
  if (reportedColumn == kept && reportedColumn != wrapped) {
    return row;
  }
  // The report fits both or neither, as with -1 when none came. The smaller count is taken,
  // because redrawAll erases from there down and going too far up would take rows above the
  // question.
  return std::min(row, (row * view.width + column) / width);
}

std::string rowTail(std::string_view question, int width, std::size_t atLeast) {
  const std::string shown = questionShown(question);
  if (shown.size() <= atLeast) {
    return shown;
  }
  std::size_t rowStart = 0;
  // Only `rowStart` is wanted. For 9000 ASCII characters, a width of 80 and `atLeast` 4096, the
  // limit is 4904 and the cut falls at 4880, so the tail keeps its columns and tab stops.
  placeAfterShown(shown, std::max(width, 2), shown.size() - atLeast, rowStart);
  return shown.substr(rowStart);
}

std::string redrawAll(LineView& view, int rowsUp, int width, std::string_view answer,
                      std::size_t cursor) {
  std::string out;
  if (rowsUp > 0) {
    out += csi(rowsUp, 'A');
  }
  out += "\r\x1b[J";
  // The new view has nothing drawn, so drawAnswer writes the whole answer. Its cursor is set after
  // the question, which therefore has to be written first.
  view = viewAfterQuestion(view.question, width);
  out += questionShown(view.question);
  out += drawAnswer(view, answer, cursor);
  return out;
}
