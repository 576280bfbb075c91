// SPDX-License-Identifier: MIT
#include "console/terminal/core/written_row.h"

namespace {

// Where no answer cuts the row (cell colours on output alone), its end is
// kept once it grows past this, so that memory stays bounded.
constexpr std::size_t kLongestUncut = 128 * kLongestRow;

struct WrittenRow {
  std::string text;
};
WrittenRow row;

}  // namespace

void rowWritten(std::string_view text) {
  // Found forward, as memchr finds it, a few bytes a step.
  std::size_t lineEnd = text.find('\n');
  for (std::size_t next = lineEnd; next != std::string_view::npos;
       next = text.find('\n', next + 1)) {
    lineEnd = next;
  }
  if (lineEnd != std::string_view::npos) {
    row.text.assign(text.substr(lineEnd + 1));
  } else {
    row.text.append(text);
  }
  if (row.text.size() > kLongestUncut) {
    row.text.erase(0, row.text.size() - kLongestRow);
  }
}

void rowAppend(std::string_view shown) {
  row.text.append(shown);
}

void rowKeep(std::string tail) {
  row.text = std::move(tail);
}

void rowEnded() {
  row.text.clear();
}

const std::string& rowText() {
  return row.text;
}
