// Windows consoles: colours and title through the command processor's
// color and title commands.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "console/terminal.h"

void terminalOpen() {
  // Piped input is read as the bytes it is, as on other systems: a Ctrl+Z
  // byte does not end it and CR LF reaches the reader unchanged (CR counts as
  // white space). Typed input keeps the console's own conventions.
  if (!_isatty(_fileno(stdin))) {
    _setmode(_fileno(stdin), _O_BINARY);
  }
}

void terminalShowMode(std::ostream& out, ColourMode mode) {
  // What was written so far appears before the console changes.
  out.flush();
  std::system(mode == ColourMode::alert ? "color b4" : "color E1");
}

void terminalShowTitle(std::ostream& out) {
  out.flush();
  std::system("title Velmora - by QUORVANE");
}

// The console keeps the colours the program gave it, as after any color command.
void terminalRestore(std::ostream&) {}
