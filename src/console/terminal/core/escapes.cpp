// SPDX-License-Identifier: MIT
#include "console/terminal/core/escapes.h"

std::string cursorMove(int count, char direction) {
  // Terminals read a parameter of 0 as 1, so a zero count must send nothing to keep the cursor
  // still.
  if (count <= 0) {
    return std::string();
  }
  std::string out = "\x1b[";
  out += std::to_string(count);
  out += direction;
  return out;
}

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

std::string operatingSystemCommand(std::string_view text) {
  std::string out = "\x1b]";
  // Copied as it is: a BEL inside would end the command early.
  out += text;
  out += '\a';
  return out;
}
