// SPDX-License-Identifier: MIT
// A terminal that writes a readable marker for every change, so tests can
// see the moments at which colours and title change, over descriptors that
// are strings.
#include "console/terminal/terminal_fake.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "console/terminal/terminal.h"

FakeDescriptors& fakeDescriptors() {
  static FakeDescriptors descriptors;
  return descriptors;
}

void terminalOpen() {}

long terminalRead(char* data, long size) {
  FakeDescriptors& fake = fakeDescriptors();
  ++fake.readCalls;
  if (fake.input.empty()) {
    if (fake.readError != 0) {
      errno = fake.readError;
      return -1;
    }
    return 0;
  }
  const long count = std::min({size, fake.readChunk, static_cast<long>(fake.input.size())});
  std::memcpy(data, fake.input.data(), static_cast<std::size_t>(count));
  fake.input.erase(0, static_cast<std::size_t>(count));
  return count;
}

bool terminalInputReady() {
  return fakeDescriptors().inputReady;
}

bool terminalWrite(const char* data, long size) {
  FakeDescriptors& fake = fakeDescriptors();
  fake.writes.push_back(size);
  if (fake.writeError != 0) {
    ++fake.failedWrites;
    errno = fake.writeError;
    return false;
  }
  if (fake.writeLimit >= 0 && size > fake.writeLimit) {
    // A device that fills up: the bytes that fit arrive, then the write fails.
    fake.written.append(data, static_cast<std::size_t>(fake.writeLimit));
    fake.writeLimit = 0;
    ++fake.failedWrites;
    errno = ENOSPC;
    return false;
  }
  if (fake.writeLimit >= 0) {
    fake.writeLimit -= size;
  }
  fake.written.append(data, static_cast<std::size_t>(size));
  return true;
}

bool terminalShowsWholeWindow() {
  return fakeDescriptors().wholeWindow;
}

void terminalShowMode(std::ostream& out, ColourMode mode) {
  out << (mode == ColourMode::alert ? "<alert>" : "<normal>");
}

void terminalShowTitle(std::ostream& out) {
  out << "<title>";
}

void terminalRestore(std::ostream& out) {
  out << "<restore>";
}

void terminalAbandon() {}

const char* terminalHelpEndOfInput() {
  return "<end of input>\n";
}

const char* terminalHelpManual() {
  return "<manual>\n";
}
