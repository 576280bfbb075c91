#include "console/colours.h"

#include <optional>

#include "console/terminal.h"

namespace {

// The mode the console shows; empty until the first switch.
std::optional<ColourMode> shownMode;

void useColours(std::ostream& out, ColourMode mode) {
  if (shownMode == mode) {
    return;
  }
  shownMode = mode;
  terminalShowMode(out, mode);
}

}  // namespace

void useNormalColours(std::ostream& out) {
  useColours(out, ColourMode::normal);
}

void useAlertColours(std::ostream& out) {
  useColours(out, ColourMode::alert);
}

void setConsoleTitle(std::ostream& out) {
  terminalShowTitle(out);
}

void restoreConsole(std::ostream& out) {
  shownMode.reset();
  terminalRestore(out);
}
