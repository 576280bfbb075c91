// SPDX-License-Identifier: MIT
// The console's colour mode and title.
#pragma once

#include <iosfwd>

#include "console/colour_mode.h"

namespace colours_detail {
// The mode both in force and shown, as a number; -1 before the first switch
// and while a change waits to be shown. Every answer asks for the mode
// already shown: one comparison.
inline int settledMode = -1;
void useColours(std::ostream& out, ColourMode mode);
}  // namespace colours_detail

// Switch the console to a colour mode. The console is changed only when the
// mode actually changes; the first call always sets it. Where a mode
// recolours the whole window, the change is shown by showColoursBeforeWait,
// so that changes in between coalesce.
inline void useNormalColours(std::ostream& out) {
  if (colours_detail::settledMode != static_cast<int>(ColourMode::normal)) {
    colours_detail::useColours(out, ColourMode::normal);
  }
}

inline void useAlertColours(std::ostream& out) {
  if (colours_detail::settledMode != static_cast<int>(ColourMode::alert)) {
    colours_detail::useColours(out, ColourMode::alert);
  }
}

// Shows the mode in force, when the program is about to wait for input.
void showColoursBeforeWait(std::ostream& out);

// Sets the window title to "Velmora - by QUORVANE".
void setConsoleTitle(std::ostream& out);

// Shows the mode in force, then gives the console its own colours and title
// back, at the end of the run.
void restoreConsole(std::ostream& out);
