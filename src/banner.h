// SPDX-License-Identifier: MIT
// The banner that opens every run.
#pragma once

#include <iosfwd>

void showBanner(std::ostream& out);
