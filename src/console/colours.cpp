// SPDX-License-Identifier: MIT
#include "console/colours.h"

#include <optional>

#include "console/terminal/terminal.h"

namespace {

// The mode in force, and the mode the console shows; empty until the first
// switch.
std::optional<ColourMode> wantedMode;
std::optional<ColourMode> shownMode;

void showWanted(std::ostream& out) {
  if (wantedMode && shownMode != wantedMode) {
    shownMode = wantedMode;
    terminalShowMode(out, *wantedMode);
  }
}

void useColours(std::ostream& out, ColourMode mode) {
  // Every answer asks for the mode already shown: nothing to do.
  if (shownMode == mode && wantedMode == mode) {
    return;
  }
  wantedMode = mode;
  if (!terminalShowsWholeWindow()) {
    showWanted(out);
  }
}

}  // namespace

void useNormalColours(std::ostream& out) {
  useColours(out, ColourMode::normal);
}

void useAlertColours(std::ostream& out) {
  useColours(out, ColourMode::alert);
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
  terminalRestore(out);
}
