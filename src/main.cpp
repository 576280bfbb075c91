#include <iostream>

#include "console/terminal.h"
#include "program.h"

int main() {
  // Standard input gets its own buffer, so that output is flushed only when
  // the program is about to wait for an answer.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  terminalOpen();
  runProgram(std::cin, std::cout);
  return 0;
}
