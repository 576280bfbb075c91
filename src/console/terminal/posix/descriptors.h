// SPDX-License-Identifier: MIT
// Standard input and output as descriptors: whole writes, and reads and
// waits retried when a signal interrupts them or a non-blocking descriptor
// is not ready; what the descriptors are; output held back while answers
// are typed ahead; and the signal handlers' bound on their writes. The
// lowest of the POSIX terminal parts: it calls none of them.
#pragma once

#include <time.h>

#include <cstddef>
#include <string_view>

// The milliseconds since `start`, on the monotonic clock that every wait
// on the terminal counts in. Safe in a signal handler.
long millisecondsSince(const timespec& start);

// Writes all `size` bytes to standard output, retrying short and
// interrupted writes; false with errno set when a write fails. Safe in a
// signal handler.
bool writeFully(const char* data, std::size_t size);

// Writes what is held, then `text`, to standard output at once, as far as
// it can: safe in a signal handler.
void writeAllOut(std::string_view text);

// For the signal handlers: from boundWrites to unboundWrites, writeFully
// and writeAllOut never wait on a terminal that holds its output (Ctrl+S,
// or a connection that stopped reading) for more than `milliseconds` in
// all; what is left once they are over is not written. Nested bounds take
// the outer one's time. endWriteBounds, before a signal ends the process:
// standard output's flags as they were, whatever the nesting.
void boundWrites(int milliseconds);
void unboundWrites();
void endWriteBounds();

// Writes `text` to standard output after what is held. With `hold`, it is
// held too, to go out with what follows in one write: while answers typed
// ahead are taken, the questions and their echoes would otherwise cost a
// write each. False with errno set when a write fails.
bool writeOut(std::string_view text, bool hold);

// Writes what is held, before the program waits and before a signal
// handler writes: safe in a signal handler.
bool writeHeldOutput();

// Reads standard input as terminalRead does, waiting where a non-blocking
// descriptor has nothing yet: the count, 0 at end of input, or -1 with
// errno set.
long readStandardInput(char* data, long size);

// True when a read of standard input would not wait, or would fail.
bool standardInputReady();

// Standard output is a terminal; standard input and output are one.
bool outputIsTerminal();
bool inputIsOutputTerminal();

// The window's width in columns, as the terminal says it now; 80 when it
// does not say.
int queryWindowWidth();

// The window's height in rows, as the terminal says it now; 0 when it does
// not say.
int queryWindowHeight();
