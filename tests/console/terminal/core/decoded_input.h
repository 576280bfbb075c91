// SPDX-License-Identifier: MIT
// The decoder's tests' helpers: bytes decoded whole and byte by byte, the
// events written as one readable text, and the fixture of the cases that
// decode a table of byte strings (terminal_input_test.cpp), instantiated
// by each unit's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/core/terminal_input.h"

// The events as one readable text: typed text as it is, keys and replies
// in angle brackets.
inline std::string describe(const std::vector<InputEvent>& events) {
  static const char* const kNames[] = {
      "",         "<enter>",  "<eof>",    "<bs>", "<del>",    "<left>", "<right>", "<wl>",
      "<wr>",     "<home>",   "<end>",    "<up>", "<down>",   "<ins>",  "<esc>",   "<kill>",
      "<werase>", "<pgup>",   "<pgdn>",   "<k<>", "<k>>",     "<dw>",   "<yank>",  "<swap>",
      "<cls>",    "<search>", "<cancel>", "<F>",  "<forget>", "<ctl>",  "",        "<da>"};
  std::string text;
  for (const InputEvent& event : events) {
    if (event.kind == InputKind::text) {
      text += event.text;
    } else if (event.kind == InputKind::cursorReport) {
      text += "<at " + std::to_string(event.row) + "," + std::to_string(event.column) + ">";
    } else if (event.kind == InputKind::colourReport) {
      text += "<" + std::to_string(10 + static_cast<int>(event.colour)) + "=" + event.text + ">";
    } else if (event.kind == InputKind::function) {
      text += "<F" + std::to_string(event.functionKey) + ">";
    } else if (event.kind == InputKind::titleReport) {
      text += "<title=" + event.text + ">";
    } else {
      text += kNames[static_cast<int>(event.kind)];
    }
  }
  return text;
}

inline std::string decodeWhole(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decodeInput(decoder, bytes, events);
  decodeEscapeAlone(decoder, events);
  return describe(events);
}

inline std::string decodeByteByByte(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  for (char c : bytes) {
    decodeInput(decoder, std::string(1, c), events);
  }
  decodeEscapeAlone(decoder, events);
  return describe(events);
}

struct Case {
  const char* name;
  std::string bytes;
  std::string decoded;
};

class TerminalInputTest : public testing::TestWithParam<Case> {};
