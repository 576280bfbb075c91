// SPDX-License-Identifier: MIT
// What a terminal sends back after it was asked for its default colours
// (OSC 10 and OSC 11) and its device attributes (CSI c), told apart from
// what the user typed meanwhile.
#pragma once

#include <string>
#include <string_view>

struct TerminalReplies {
  std::string foreground;         // the reported text colour, empty if none
  std::string background;         // the reported background colour, empty if none
  bool deviceAttributes = false;  // the device attributes reply came
  std::string typedAhead;         // every byte that is not part of a reply, in order
};

// True once `bytes` hold a complete device attributes reply: a terminal
// answers the queries in order, so nothing more is coming.
bool holdsDeviceAttributes(std::string_view bytes);

// Splits `bytes`. A colour is kept only when it reads as a colour
// value (letters, digits, ':', '/', '#', '.', ',', up to 64), so
// that it can safely be sent back to the terminal.
TerminalReplies parseTerminalReplies(std::string_view bytes);
