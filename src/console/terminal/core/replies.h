// SPDX-License-Identifier: MIT
// The terminal's replies to the program's questions, from the pieces the
// grammar reads: the primary device attributes (CSI ? ... c), the cursor's
// place (CSI row ; column R, which Ctrl+F3 shares), the colours (OSC 10, 11
// and 12) and the window title (OSC l). Every CSI with a private marker and
// every control string is a reply, taken whether it is one of these or
// not; an ESC before a CSI reply was the Esc key.
#pragma once

#include <string_view>
#include <vector>

#include "console/terminal/core/input_event.h"
#include "console/terminal/core/input_grammar.h"

// Appends the reply that `piece` is to `events`; false where it is none.
bool takeReply(const InputPiece& piece, std::vector<InputEvent>& events);

// A colour reported by a terminal is sent back to it at the end: only
// letters, digits, ':', '/', '#', '.' and ',', at most 64, are a colour.
bool isColourValue(std::string_view value);

// A title reported by a terminal is sent back to it at the end: only
// printable ASCII and whole UTF-8 characters without C1 controls, at most
// 120 bytes, are a title; an empty one is none.
bool isTitleValue(std::string_view value);
