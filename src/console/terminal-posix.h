// SPDX-License-Identifier: MIT
// Between the POSIX terminal files: the signal-safe writes, the terminal's
// mode, asking the terminal for its colours, and the answers the program
// edits itself.
#pragma once

#include <string>
#include <string_view>

// Lets a signal through again, so that raising it takes effect at once.
void unblockSignal(int signalNumber);

// Writes `text` to standard output at once, past the program's buffer, as
// far as it can: safe in a signal handler.
void writeAllOut(std::string_view text);

// Standard input and standard output are one terminal.
bool inputIsOutputTerminal();

// At a terminal that is standard input and output and that TERM names:
// from now on keys are read one at a time, with the terminal's echo and
// line editing off and its signal keys kept, and each answer is edited by
// the program. False, and nothing changed, when the mode cannot be set.
bool startEditing();
bool editingAnswers();

struct TerminalColours {
  std::string foreground;  // the reported text colour, empty if none
  std::string background;  // the reported background colour, empty if none
  std::string cursor;      // the reported cursor colour, empty if none
  std::string title;       // the reported window title, empty if none
};

// Asks the terminal for its default colours and its device attributes,
// which every VT100-compatible terminal answers, and waits for them only a
// moment, so that a silent terminal does not hold up the first question.
// What is typed meanwhile is kept; replies that come later are dropped.
TerminalColours askTerminal();

// Writes `setting`, which sets the window's colours, then asks for the
// colours again, the cursor's too, and the window title: whether the
// setting took shows in the reply. True, with `replies`, when they come within a moment; otherwise
// false, and coloursAfterSetting gets them when they come.
bool askAfterSetting(std::string_view setting, TerminalColours& replies);

// The replies to askAfterSetting that came late, while an answer is read.
void coloursAfterSetting(const TerminalColours& replies);

// Cell colours colour only the cells written: while a mode is shown by
// them, each line end is followed by kPaintRow, which paints the new row in
// the mode's background before anything is written on it.
bool rowsPainted();
inline constexpr std::string_view kPaintRow = "\x1b[K";

// GNU screen paints no background where it erases (its bce option is off
// by default): there each row written in a mode is also filled with spaces
// to the window's edge before its line end.
bool rowsFilled();

// The window's width in columns, as the terminal says it now; 80 when it
// does not say.
int queryWindowWidth();

// The spaces that fill a row from `column` (from 0) to the edge of a
// window `width` wide; none for a full row.
std::string rowFill(int column, int width);

// The program's own line end after an edited answer.
void noteRowEnded();

// One answer edited at the terminal, with its line feed, or what is left
// of it: as terminalRead.
long readEditedLine(char* data, long size);

// What the program writes to standard output: the text after its last line
// end is the question that the next answer follows.
void noteOutput(const char* data, long size);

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
