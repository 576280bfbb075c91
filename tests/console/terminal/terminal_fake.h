// SPDX-License-Identifier: MIT
// The recording terminal that unit tests link against: colour changes and
// the title become readable markers in the output, and standard input and
// output are strings that a test sets up and inspects.
#pragma once

#include <string>
#include <vector>

struct FakeDescriptors {
  std::string input;         // what reads return, in order
  long readChunk = 1 << 20;  // most bytes one read returns
  int readError = 0;         // errno of the read after the input, 0 for end of input
  bool inputReady = true;    // what terminalInputReady answers
  std::string written;       // everything written to standard output
  std::vector<long> writes;  // the size of every write
  int writeError = 0;        // when not 0, every write fails with it
  long writeLimit = -1;      // when not -1, the bytes the writes take in all; a write
                             // that does not fit takes what fits and fails with ENOSPC
  int failedWrites = 0;
  int readCalls = 0;
  bool wholeWindow = false;  // what terminalShowsWholeWindow answers
};

// The one instance the fake terminal uses; reset by each test.
FakeDescriptors& fakeDescriptors();
