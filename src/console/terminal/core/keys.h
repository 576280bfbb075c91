// SPDX-License-Identifier: MIT
// The keys of the line editor, from the pieces the grammar reads: typed
// text, the terminal's own editing characters, the shell's control keys,
// Alt with a key (ESC before it), and the keys' sequences in every form
// that common terminals send, looked up by their final byte in one table
// (keys.cpp), with xterm's modifier parameter. The forms outside xterm's
// (st's CSI P, CSI J and CSI 4 h, rxvt's CSI a-d and its ^ $ @ finals, the
// Linux console's CSI [ A-E) are rows of the same table.
#pragma once

#include <string_view>
#include <vector>

#include "console/terminal/core/input_event.h"
#include "console/terminal/core/input_grammar.h"

// Appends the text typed: one character, or one byte that is none. One
// byte is built in place: libc++ would assign it out of line.
inline void typeCharacter(std::string_view bytes, std::vector<InputEvent>& events) {
  events.emplace_back().text = bytes.size() == 1 ? std::string(1, bytes[0]) : std::string(bytes);
}

// Appends the key of a C0 control or DEL.
void controlKey(unsigned char c, std::vector<InputEvent>& events);

// Appends the key of a plain byte (isPlainByte): the character typed, or a
// control key.
inline void plainKey(unsigned char c, std::vector<InputEvent>& events) {
  if (c >= 0x20 && c != 0x7f) {
    const char byte = static_cast<char>(c);
    typeCharacter(std::string_view(&byte, 1), events);
  } else {
    controlKey(c, events);
  }
}

// Appends the key that `piece` is, if any, to `events`. False only for ESC
// and a byte that make no key, which are then Esc and that byte.
bool takeKey(const InputPiece& piece, const EditingChars& chars, std::vector<InputEvent>& events);
