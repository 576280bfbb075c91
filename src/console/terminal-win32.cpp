// Windows consoles: colours and title through the command processor's
// color and title commands.
#include <cstdlib>
#include <ostream>

#include "console/terminal.h"

void terminalOpen() {}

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
