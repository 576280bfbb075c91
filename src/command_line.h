// SPDX-License-Identifier: MIT
// The command line: --help, --version, or no argument at all to run the
// dialogue.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Reads the arguments after the program's name. Returns nothing when the
// dialogue is to run, or the status to exit with at once: 0 after the usage
// text or the version, 1 when that text could not be written, 2 for any
// other argument, or an option with others, named on `err`.
std::optional<int> readCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   std::ostream& err);
