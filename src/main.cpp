#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "console/terminal.h"
#include "program.h"

int main(int argc, char* argv[]) {
  // --help and --version answer before the terminal is touched.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<int> status = readCommandLine(arguments, std::cout, std::cerr)) {
    return *status;
  }
  // Standard input gets its own buffer, so that output is flushed only when
  // the program is about to wait for an answer.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  terminalOpen();
  runProgram(std::cin, std::cout);
  return 0;
}
