// SPDX-License-Identifier: MIT
// The keys of the line editor, from the pieces the grammar reads: typed
// text, the terminal's own editing characters, the shell's control keys,
// Alt with a key (ESC before it), and the keys' sequences in every form
// that common terminals send, looked up by their final byte in one table
// (keys.cpp), with xterm's modifier parameter. The forms outside xterm's
// (st's CSI P, CSI J and CSI 4 h, rxvt's CSI a-d and its ^ $ @ finals, the
// Linux console's CSI [ A-E) are rows of the same table.
#pragma once

#include <vector>

#include "console/terminal/core/input_event.h"
#include "console/terminal/core/input_grammar.h"

// Appends the key that `piece` is, if any, to `events`. False only for ESC
// and a byte that make no key, which are then Esc and that byte.
bool takeKey(const InputPiece& piece, const EditingChars& chars, std::vector<InputEvent>& events);
