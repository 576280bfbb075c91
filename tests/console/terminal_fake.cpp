// A terminal that writes a readable marker for every change, so tests can
// see the moments at which colours and title change.
#include <ostream>

#include "console/terminal.h"

void terminalOpen() {}

void terminalShowMode(std::ostream& out, ColourMode mode) {
  out << (mode == ColourMode::alert ? "<alert>" : "<normal>");
}

void terminalShowTitle(std::ostream& out) {
  out << "<title>";
}

void terminalRestore(std::ostream& out) {
  out << "<restore>";
}
