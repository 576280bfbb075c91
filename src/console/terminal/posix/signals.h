// SPDX-License-Identifier: MIT
// The signal handlers of a run at a terminal: every signal that ends the
// run gives the terminal back first, a stop gives it back until the run
// continues, and a resize redraws the answer being typed. Calls the edited
// answer, the presenter and the input below it.
#pragma once

// Handles the signals that end or stop the run.
void handleEndingSignals();

// Handles resizes of the window, while answers are edited.
void handleResizes();

// Everything of ours off the terminal at once, as a signal that ends the
// run gives it back: safe where nothing may be allocated.
void giveTerminalBack();

// Lets a signal through again, so that raising it takes effect at once.
void unblockSignal(int signalNumber);
