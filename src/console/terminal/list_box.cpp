// SPDX-License-Identifier: MIT
#include "console/terminal/list_box.h"

#include <algorithm>

#include "console/terminal/line_view.h"

namespace {

// The columns `text` takes, and where it must be cut to take at most
// `columns`.
int columnsOf(const std::string& text, std::size_t& cut, int columns) {
  int taken = 0;
  cut = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t next = nextCharacter(text, i);
    const auto c = static_cast<unsigned char>(text[i]);
    int width = 1;
    if (c >= 0x80) {
      // A rough width for the box: double-width characters count twice.
      char32_t code = 0;
      const std::size_t length = next - i;
      // The lead byte keeps 5, 4 or 3 bits for 2, 3 or 4 bytes, and each later byte adds 6: C3 A9
      // gives 3 << 6 | 0x29 = 0xE9.
      code = c & (length == 2 ? 0x1f : length == 3 ? 0x0f : 0x07);
      for (std::size_t j = 1; j < length && j < 4; ++j) {
        code = (code << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3f);
      }
      width = codePointWidth(code);
    }
    // A double-width character is never split: with one column left it is dropped whole, and the
    // result is one less than `columns`.
    if (taken + width > columns) {
      break;
    }
    taken += width;
    i = next;
    cut = i;
  }
  return taken;
}

}  // namespace

ListBox layOutListBox(std::vector<std::string> lines, std::size_t chosen, std::size_t first,
                      int rows, int columns) {
  ListBox box;
  box.lines = std::move(lines);
  box.chosen = std::min(chosen, box.lines.size() - 1);
  // Two rows go to the edges, but one line is shown however few the rows are.
  box.shown = std::min(box.lines.size(), static_cast<std::size_t>(std::max(rows - 2, 1)));
  if (box.chosen < first) {
    first = box.chosen;
  } else if (box.chosen >= first + box.shown) {
    // Scrolls just far enough to make the choice the last line shown: chosen 12 with 8 shown gives
    // 5.
    first = box.chosen + 1 - box.shown;
  }
  // No blank rows after the last line: 20 lines with 8 shown start at 12 at most.
  box.first = std::min(first, box.lines.size() - box.shown);
  int widest = 0;
  for (const std::string& line : box.lines) {
    std::size_t cut = 0;
    widest = std::max(widest, columnsOf(line, cut, columns));
  }
  // The 4 columns are both borders and a space inside each.
  box.width = std::min(widest + 4, std::max(columns, 5));
  return box;
}

std::vector<std::string> listBoxRows(const ListBox& box) {
  const int inner = box.width - 4;
  const std::string edge = "+" + std::string(static_cast<std::size_t>(box.width - 2), '-') + "+";
  std::vector<std::string> rows;
  rows.push_back(edge);
  for (std::size_t i = box.first; i < box.first + box.shown; ++i) {
    std::size_t cut = 0;
    const int taken = columnsOf(box.lines[i], cut, inner);
    // Padded to `inner` columns, so that the right border lines up.
    std::string text = " " + box.lines[i].substr(0, cut) +
                       std::string(static_cast<std::size_t>(inner - taken), ' ') + " ";
    if (i == box.chosen) {
      // Reverse video goes on after the measuring, since its escapes take no columns.
      text = "\x1b[7m" + text + "\x1b[27m";
    }
    rows.push_back("|" + text + "|");
  }
  rows.push_back(edge);
  return rows;
}
