// SPDX-License-Identifier: MIT
// What the signal handlers read, in one place. Each part owns the fields
// under its name and is the only one to change them: fields set once
// before the handlers are installed (or, for the presenter's, while the
// run starts and when late replies show the window kept its colours), and
// volatile sig_atomic_t flags and atomic sizes, which a handler may read
// at any moment: bytes are copied before the size that covers them is set.
#pragma once

#include <signal.h>
#include <termios.h>
#include <time.h>

#include <atomic>
#include <cstddef>
#include <string_view>

// What the terminal shows of a colour mode of ours.
inline constexpr sig_atomic_t kNoMode = 0;
inline constexpr sig_atomic_t kNormalMode = 1;
inline constexpr sig_atomic_t kAlertMode = 2;

// How a mode is shown: not at all, in the cells written, or as the whole
// window's colours.
enum class ModeKind { none, cells, wholeWindow };

// The cell colours of each mode, as SGR sequences.
struct CellShades {
  std::string_view normal;
  std::string_view alert;
};

// Where F7's list is on the screen.
inline constexpr sig_atomic_t kNoList = 0;
inline constexpr sig_atomic_t kListBelow = 1;
inline constexpr sig_atomic_t kListAbove = 2;

// Where a stop's handler is: not running, before it sends the stop again,
// after.
inline constexpr sig_atomic_t kNoStop = 0;
inline constexpr sig_atomic_t kBeforeStop = 1;
inline constexpr sig_atomic_t kStopSent = 2;

struct HandlerState {
  // The edited answer (edit.cpp): the terminal's own mode and the editing
  // one; the move to the answer's end, empty while it changes; the block
  // cursor shown; F7's list, below the answer or on the alternate screen.
  struct Edit {
    termios ownMode = {};
    termios editingMode = {};
    volatile sig_atomic_t modeSet = 0;
    char endMove[64] = {};
    volatile sig_atomic_t endMoveSize = 0;
    volatile sig_atomic_t blockCursor = 0;
    volatile sig_atomic_t listOnScreen = kNoList;
  } edit;

  // The presenter (presenter.cpp): how modes are shown, the sequences that
  // give the terminal its colours and title back, and what is shown now.
  struct Presenter {
    ModeKind kind = ModeKind::none;
    CellShades cellShades;
    bool cursorColoured = false;
    char windowRestore[3 * 64 + 24] = {};
    std::size_t windowRestoreSize = 0;
    char reportedTitleRestore[8 + 120 + 8] = {};
    std::string_view titleRestore;
    volatile sig_atomic_t modeShown = kNoMode;
    volatile sig_atomic_t titled = 0;
  } presenter;

  // The input (input.cpp): the wake pipe, opened before the handlers that
  // write to it are installed, and the notes of a resize and a continue.
  struct Input {
    int wakeRead = -1;
    int wakeWrite = -1;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
  } input;

  // Standard output (descriptors.cpp): what is held back, and the bound on
  // the handlers' writes: how deep they are nested, standard output's flags
  // before the outermost made it non-blocking, and the bound's start.
  struct Output {
    char held[1 << 16];
    std::atomic<std::size_t> heldSize{0};
    volatile sig_atomic_t boundDepth = 0;
    int flagsBeforeBound = -1;
    timespec boundStart = {};
    int boundMilliseconds = 0;
  } output;

  // The handlers' own (signals.cpp): where a stop's handler is; a continue
  // came before it sent its stop again, or just before it began.
  struct Signals {
    volatile sig_atomic_t stopPhase = kNoStop;
    volatile sig_atomic_t continuedInStop = 0;
  } signals;
};

// Lock-free, so that the handlers may take what is held.
static_assert(std::atomic<std::size_t>::is_always_lock_free);

inline HandlerState handlerState;
