// SPDX-License-Identifier: MIT
// What the terminal sends while its answers are edited, decoded into keys
// and replies and queued in order; and the wake pipe, through which the
// signal handlers end a wait for it. Calls only the descriptors below it.
#pragma once

#include <time.h>

#include <cstddef>

#include "console/terminal/core/terminal_input.h"

// Opens the wake pipe and takes the terminal's own editing characters,
// just after the terminal left its line mode.
void openInput(const EditingChars& chars);

// What ended a wait: input read and queued; the time out; a wake with
// nothing read (a signal's note, the wake pipe, a slice of the wait over,
// or input that another process read first), after which the caller looks
// at the notes again; the input's end or failure.
enum class Waited { input, timeout, woken, ended };

// Waits at most `timeout` milliseconds (-1: as long as it takes) for what
// the terminal sends, and queues what it decodes.
Waited readInput(int timeout);

// The input ended or failed (with inputError's errno, or 0).
bool inputEnded();
int inputError();

// A lone Esc, or a string begun, waits for what may follow it; nothing did
// for the short wait since the last read: as decodeEscapeAlone says.
bool inputAwaitsEscapeEnd();
void decodeInputEscapeAlone();
long millisecondsSinceRead();

// The queue: events waiting to be taken, the oldest first.
std::size_t eventsWaiting();
const InputEvent& waitingEvent(std::size_t index);
// Takes the oldest waiting event into `event`; false when none is left.
bool takeEvent(InputEvent& event);
// Drops every waiting reply, keeping the keys in order.
void dropWaitingReplies();
void dropEvents();

// For the signal handlers: a resize or a continue after a stop, noted and
// the wait woken. takeResized and takeContinued tell once that it happened.
void noteResized();
void noteContinuedInput();
bool takeResized();
bool takeContinued();
