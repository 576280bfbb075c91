// SPDX-License-Identifier: MIT
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "console/standard_streams.h"
#include "console/terminal/terminal.h"
#include "program.h"

int main(int argc, char* argv[]) {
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
