// SPDX-License-Identifier: MIT
// What a terminal sends on standard input, decoded as it arrives into
// events (input_event.h): the grammar (input_grammar.h) reads it in whole
// pieces, each of which is a reply to the program's questions (replies.h)
// wherever it comes, whole or split over reads, and never taken for typed
// text, or else a key (keys.h). A piece begun by an 8-bit control is taken
// only as a reply: the program never asks for 8-bit controls, so any
// other is typed text, as it would be on a pipe.
#pragma once

#include <string_view>
#include <vector>

#include "console/terminal/core/input_event.h"
#include "console/terminal/core/input_grammar.h"

// The decoder's state between reads is the grammar's: keys and replies are
// read from whole pieces and keep none.
using InputDecoder = InputReader;

// Decodes `bytes`, appending what they complete to `events`.
void decodeInput(InputDecoder& decoder, std::string_view bytes, std::vector<InputEvent>& events);

// True when the bytes so far end where a pause decides what they were, as
// awaitsPause says.
bool awaitsEscapeEnd(const InputDecoder& decoder);

// Nothing followed for the short wait: what the bytes so far were, as
// readPause says.
void decodeEscapeAlone(InputDecoder& decoder, std::vector<InputEvent>& events);
