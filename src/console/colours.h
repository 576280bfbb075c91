// SPDX-License-Identifier: MIT
// The console's colour mode and title.
#pragma once

#include <iosfwd>

#include "console/colour_mode.h"

// Switch the console to a colour mode. The console is changed only when the
// mode actually changes; the first call always sets it. Where a mode
// recolours the whole window, the change is shown by showColoursBeforeWait,
// so that changes in between coalesce.
void useNormalColours(std::ostream& out);
void useAlertColours(std::ostream& out);

// Shows the mode in force, when the program is about to wait for input.
void showColoursBeforeWait(std::ostream& out);

// Sets the window title to "Velmora - by QUORVANE".
void setConsoleTitle(std::ostream& out);

// Shows the mode in force, then gives the console its own colours and title
// back, at the end of the run.
void restoreConsole(std::ostream& out);
