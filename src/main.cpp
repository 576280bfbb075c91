// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "console/standard_streams.h"
#include "console/terminal/terminal.h"
#include "program.h"

namespace {

// Memory ran out: said on standard error, the terminal given back, and the
// run ended as for a write error, since nothing can be done without it.
[[noreturn]] void outOfMemory() {
  terminalAbandon();
  std::fputs("velmora: out of memory\n", stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::set_new_handler(outOfMemory);
  // --help and --version answer before the terminal is touched.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<int> status = readCommandLine(arguments, std::cout, std::cerr)) {
    return *status;
  }
  terminalOpen();
  // Static: the two buffers are large, and live for the whole run.
  static StandardInput inputBuffer;
  static StandardOutput outputBuffer;
  std::istream in(&inputBuffer);
  std::ostream out(&outputBuffer);
  runProgram(in, out);
  return reportStreamErrors(inputBuffer, outputBuffer);
}
