// SPDX-License-Identifier: MIT
// In-memory console streams for tests.
#pragma once

#include <sstream>
#include <string>

#include "console/colours.h"

struct ConsoleStreams {
  std::istringstream in;
  std::ostringstream out;
};

// Streams holding `input`, with the console in the normal mode and nothing
// written yet.
inline void resetConsole(ConsoleStreams& console, const std::string& input) {
  useNormalColours(console.out);
  console.in.str(input);
  console.in.clear();
  console.out.str("");
  console.out.clear();
  console.out.copyfmt(std::ostringstream());
}
