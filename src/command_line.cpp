// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "console/terminal/terminal.h"

namespace {

// The usage text, around the platform's lines on ending the input and on the
// manual.
constexpr char kUsageStart[] =
    "Usage: velmora\n"
    "       velmora --help | --version\n"
    "\n"
    "Records one class's scores and summarises them, at the console. It asks for\n"
    "the number of columns of the screen, then, over and over, for a maximum\n"
    "score and the students' scores up to a negative value; it shows them as a\n"
    "table with the highest, the lowest and the average score.\n"
    "\n";

// Printed between the two terminal texts, hence the blank line at each end. The statuses 1 and 2
// must agree with what writeText and readCommandLine return.
constexpr char kUsageOptions[] =
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and licence and exit\n"
    "\n"
    "Exit status: 0 at the end of input; 1 when standard input cannot be read or\n"
    "standard output cannot be written; 2 for a bad argument.\n"
    "\n";

// VELMORA_VERSION must expand to a string literal, because it is joined to its neighbours at
// compile time.
constexpr char kVersion[] =
    "velmora " VELMORA_VERSION
    "\n"
    "Copyright (c) 2026 The Velmora developers\n"
    "License: MIT. This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Control characters are written as \xHH, so that the message stays one line
// and sends nothing to the terminal but text.
void writeQuoted(std::ostream& err, const std::string& argument) {
  constexpr char kHex[] = "0123456789abcdef";
  err << '\'';
  for (const char c : argument) {
    // Where char is signed, a byte such as 0xC3 would be negative and count as a control
    // character; as unsigned it is written unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      // The high half comes first: byte 0x1b gives digits 1 and b, written as \x1b.
      err << "\\x" << kHex[byte >> 4] << kHex[byte & 0xf];
    } else {
      err << c;
    }
  }
  err << '\'';
}

// The list must end with a null pointer, which stops the loop. errno is zeroed first so that an
// older error is not reported as the reason.
int writeText(const char* const* texts, std::ostream& out, std::ostream& err) {
  errno = 0;
  for (; *texts != nullptr; ++texts) {
    out << *texts;
  }
  // Flushed before the test, so that a failure to write buffered text still changes the exit
  // status.
  out.flush();
  if (out) {
    return 0;
  }
  // Saved before the message is written, since that output may itself change errno.
  const int reason = errno;
  err << "velmora: cannot write standard output";
  if (reason != 0) {
    err << ": " << std::strerror(reason);
  }
  err << '\n';
  return 1;
}

}  // namespace

std::optional<int> readCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   std::ostream& err) {
  if (arguments.empty()) {
    return std::nullopt;
  }
  const std::string& first = arguments[0];
  const bool known = first == "--help" || first == "--version";
  if (known && arguments.size() == 1) {
    if (first == "--help") {
      const char* const usage[] = {kUsageStart, terminalHelpEndOfInput(), kUsageOptions,
                                   terminalHelpManual(), nullptr};
      return writeText(usage, out, err);
    }
    const char* const version[] = {kVersion, nullptr};
    return writeText(version, out, err);
  }
  // Only the first argument is named: "--help x" complains about --help, "x --help" about x.
  if (known) {
    err << "velmora: ";
    writeQuoted(err, first);
    err << " must be the only argument";
  } else {
    err << "velmora: unrecognised argument ";
    writeQuoted(err, first);
  }
  err << "\nTry 'velmora --help'.\n";
  return 2;
}
