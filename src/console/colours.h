// The console's colour mode and title.
#pragma once

#include <iosfwd>

#include "console/colour_mode.h"

// Switch the console to a colour mode. The console is changed only when the
// mode actually changes; the first call always sets it.
void useNormalColours(std::ostream& out);
void useAlertColours(std::ostream& out);

// Sets the window title to "Velmora - by QUORVANE".
void setConsoleTitle(std::ostream& out);

// Gives the console its own colours and title back at the end of the run.
void restoreConsole(std::ostream& out);
