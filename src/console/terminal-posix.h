// SPDX-License-Identifier: MIT
// Between the POSIX terminal files: asking the terminal for its colours
// in a mode of its own, and the answers typed meanwhile.
#pragma once

#include <string_view>

#include "console/terminal_replies.h"

// Lets a signal through again, so that raising it takes effect at once.
void unblockSignal(int signalNumber);

// Writes `text` to standard output at once, past the program's buffer, as
// far as it can: safe in a signal handler.
void writeAllOut(std::string_view text);

// Standard input and standard output are one terminal.
bool inputIsOutputTerminal();

// Asks the terminal for its default colours and its device attributes, with
// echo and line editing off, and waits for the device attributes reply at
// most one second. What the user typed meanwhile is kept for the reader.
TerminalReplies askTerminal();

// For the signal handlers: the terminal's own mode back while it is being
// asked, and the asking mode again when a stopped run continues.
void restoreTerminalMode();
void resumeTerminalMode();

// The answers typed while the terminal was asked, handed to the first reads.
bool hasTypedAhead();
long takeTypedAhead(char* data, long size);
