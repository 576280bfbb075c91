#include <istream>
#include <ostream>

#include "console/standard_streams.h"
#include "console/terminal.h"
#include "program.h"

int main() {
  terminalOpen();
  // Static: the two buffers are large, and live for the whole run.
  static StandardInput inputBuffer;
  static StandardOutput outputBuffer;
  std::istream in(&inputBuffer);
  std::ostream out(&outputBuffer);
  runProgram(in, out);
  return reportStreamErrors(inputBuffer, outputBuffer);
}
