// SPDX-License-Identifier: MIT
// The platform's console: standard input and output as descriptors, and the
// way the console's colours and title are shown. The one interface of the
// terminal layer that the rest of the program sees, with one
// implementation per platform: terminal-posix.cpp and the POSIX parts it
// calls, and terminal-win32.cpp.
#pragma once

#include <iosfwd>

#include "console/colour_mode.h"

// Prepares the process's console once, before anything is written to it.
void terminalOpen();

// Reads at most `size` bytes of standard input into `data`: the number read,
// 0 at end of input, or -1 with errno set. Interrupted reads are retried.
// At a terminal whose answers the program edits, one answer at a time,
// with its line feed once Enter is pressed.
long terminalRead(char* data, long size);

// True when a read of standard input would not wait: bytes are ready, the
// input has ended or failed, or it is a file. False at a terminal whose
// answers the program edits: each read shows its answer, after the
// question, which must be written first.
bool terminalInputReady();

// Writes all `size` bytes to standard output, retrying short and interrupted
// writes; false with errno set when it fails. A closed pipe ends the process
// by SIGPIPE where there is one.
bool terminalWrite(const char* data, long size);

// True when a mode shown recolours the whole console window, text already
// written included: such changes are shown only when the user can see them,
// when the program is about to wait for input and when the run ends.
bool terminalShowsWholeWindow();

// Shows `mode` on the console that `out` writes to.
void terminalShowMode(std::ostream& out, ColourMode mode);

// Sets the console window's title.
void terminalShowTitle(std::ostream& out);

// Gives the console back as it was before terminalOpen.
void terminalRestore(std::ostream& out);

// Gives the console back at once, allocating nothing, when the run ends on
// a failure that leaves it no other way (memory ran out).
void terminalAbandon();

// The usage text's lines that differ between platforms, in the platform's
// terms: how typed input ends, and where the manual is. Each is whole lines.
const char* terminalHelpEndOfInput();
const char* terminalHelpManual();
