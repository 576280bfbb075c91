// SPDX-License-Identifier: MIT
#include "console/colours.h"

#include <optional>

#include "console/terminal.h"

namespace {

// The mode in force, and the mode the console shows; empty until the first
// switch.
std::optional<ColourMode> wantedMode;
std::optional<ColourMode> shownMode;

void settle() {
  colours_detail::settledMode =
      wantedMode && shownMode == wantedMode ? static_cast<int>(*wantedMode) : -1;
}

void showWanted(std::ostream& out) {
  if (wantedMode && shownMode != wantedMode) {
    shownMode = wantedMode;
    settle();
    terminalShowMode(out, *wantedMode);
  }
}

}  // namespace

void colours_detail::useColours(std::ostream& out, ColourMode mode) {
  wantedMode = mode;
  settle();
  if (!terminalShowsWholeWindow()) {
    showWanted(out);
  }
}

void showColoursBeforeWait(std::ostream& out) {
  showWanted(out);
}

void setConsoleTitle(std::ostream& out) {
  terminalShowTitle(out);
}

void restoreConsole(std::ostream& out) {
  showWanted(out);
  wantedMode.reset();
  shownMode.reset();
  settle();
  terminalRestore(out);
}
