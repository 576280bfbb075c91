// The platform's way of showing the console's colours and title.
// One implementation per platform: terminal-posix.cpp, terminal-win32.cpp.
#pragma once

#include <iosfwd>

#include "console/colour_mode.h"

// Prepares the process's console once, before anything is written to it.
void terminalOpen();

// Shows `mode` on the console that `out` writes to.
void terminalShowMode(std::ostream& out, ColourMode mode);

// Sets the console window's title.
void terminalShowTitle(std::ostream& out);

// Gives the console back as it was before terminalOpen.
void terminalRestore(std::ostream& out);
