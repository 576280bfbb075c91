// SPDX-License-Identifier: MIT
// The whole program: start-up, then one pass after another until standard
// input ends.
#pragma once

#include <iosfwd>

// Runs the dialogue on the given console streams. Returns only when `in`
// has ended, after writing a line feed and giving the console back.
void runProgram(std::istream& in, std::ostream& out);
