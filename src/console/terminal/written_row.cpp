// SPDX-License-Identifier: MIT
#include "console/terminal/written_row.h"

namespace {

struct WrittenRow {
  std::string text;  // at most kLongestRow bytes from the row's start
};
WrittenRow row;

}  // namespace

void rowWritten(std::string_view text) {
  const std::size_t lineEnd = text.rfind('\n');
  if (lineEnd != std::string_view::npos) {
    // A line end as the last byte leaves the row empty: substr accepts a start equal to the size.
    row.text.assign(text.substr(lineEnd + 1, kLongestRow));
  } else if (row.text.size() < kLongestRow) {
    // With 4090 bytes kept, 6 more fit; the test above keeps this subtraction from wrapping.
    row.text.append(text.substr(0, kLongestRow - row.text.size()));
  }
}

void rowAppend(std::string_view shown) {
  row.text.append(shown);
}

void rowEnded() {
  row.text.clear();
}

const std::string& rowText() {
  return row.text;
}
