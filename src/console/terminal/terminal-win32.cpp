// SPDX-License-Identifier: MIT
// Windows consoles: standard input and output through the runtime's
// descriptors, colours and title through the command processor's color and
// title commands.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "console/terminal/terminal.h"

namespace {

// The color and title commands work on standard output's console: when
// output goes elsewhere they would change nothing, at the cost of a process.
bool outputIsConsole = false;

}  // namespace

void terminalOpen() {
  // A console, not merely a character device such as NUL.
  DWORD mode = 0;
  outputIsConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  // Piped input is read as the bytes it is, as on other systems: a Ctrl+Z
  // byte does not end it and CR LF reaches the reader unchanged (CR counts as
  // white space). Typed input keeps the console's own conventions.
  if (!_isatty(0)) {
    _setmode(0, _O_BINARY);
  }
}

long terminalRead(char* data, long size) {
  return _read(0, data, static_cast<unsigned>(size));
}

// Ready only when a read is known not to wait; when that cannot be told, the
// caller flushes first, so that a client waiting for each question sees it.
bool terminalInputReady() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return true;  // no input at all: the read fails at once
  }
  switch (GetFileType(input)) {
    case FILE_TYPE_DISK:
      return true;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
        return available > 0;
      }
      // A pipe whose writer has gone: its end is ready. Any other failure
      // (a pipe that cannot be peeked, a socket) says nothing.
      return GetLastError() == ERROR_BROKEN_PIPE;
    }
    default:  // the console, where the user may be about to type, or unknown
      return false;
  }
}

bool terminalWrite(const char* data, long size) {
  while (size > 0) {
    const int written = _write(1, data, static_cast<unsigned>(size));
    if (written <= 0) {
      if (written == 0) {
        errno = EIO;
      }
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// The color command recolours the whole console window.
bool terminalShowsWholeWindow() {
  return true;
}

void terminalShowMode(std::ostream& out, ColourMode mode) {
  if (!outputIsConsole) {
    return;
  }
  // What was written so far appears before the console changes.
  out.flush();
  std::system(mode == ColourMode::alert ? "color b4" : "color E1");
}

void terminalShowTitle(std::ostream& out) {
  if (!outputIsConsole) {
    return;
  }
  out.flush();
  std::system("title Velmora - by QUORVANE");
}

// The console keeps the colours the program gave it, as after any color command.
void terminalRestore(std::ostream&) {}

void terminalAbandon() {}

const char* terminalHelpEndOfInput() {
  return "A run ends at the end of standard input: Ctrl+Z then Enter at the console,\n"
         "or the end of a piped file. Ctrl+C ends it too.\n";
}

const char* terminalHelpManual() {
  return "Full manual: README.txt, in the folder of velmora.exe\n";
}
