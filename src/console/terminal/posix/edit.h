// SPDX-License-Identifier: MIT
// Answers edited by the program at a POSIX terminal that is both standard
// input and output, and the terminal's mode that lets it read every key.
// Calls the presenter, the asking, the input, the written row and the
// descriptors below it.
#pragma once

// At a terminal that is standard input and output and that TERM names:
// from now on keys are read one at a time, with the terminal's echo and
// line editing off and its signal keys kept, and each answer is edited by
// the program. False, and nothing changed, when the mode cannot be set.
bool startEditing();
bool editingAnswers();

// One answer edited at the terminal, with its line feed, or what is left
// of it: as terminalRead.
long readEditedLine(char* data, long size);

// True when an answer typed ahead is already there to be taken: what the
// program writes now can wait to go out with its echo.
bool answerTypedAhead();

// At the end of the run: replies still to come are waited for a little and
// dropped, so that they do not reach the shell; then the terminal's own
// mode comes back.
void finishEditing();

// For the signal handlers: the terminal's own mode back, and the editing
// mode again when a stopped run continues, after which the question and
// the answer are shown again.
void restoreTerminalMode();
void resumeTerminalMode();
void noteContinued();

// For the signal handlers: the cursor to the end of the answer being typed,
// so that what the shell writes next does not cover it.
void moveToAnswerEnd();
