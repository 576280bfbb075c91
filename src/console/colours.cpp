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
    colours_detail::settledMode = static_cast<int>(*wantedMode);
    terminalShowMode(out, *wantedMode);
  }
}

}  // namespace

void colours_detail::useColours(std::ostream& out, ColourMode mode) {
  wantedMode = mode;
  // Going back to the mode still shown settles at once: with normal shown, a switch to alert and
  // back before the wait writes nothing.
  settledMode = shownMode == mode ? static_cast<int>(mode) : -1;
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
  // Must come before the resets, which forget the wanted mode. After them, the next switch counts
  // as a first one and is shown again.
  showWanted(out);
  wantedMode.reset();
  shownMode.reset();
  colours_detail::settledMode = -1;
  terminalRestore(out);
}
