// SPDX-License-Identifier: MIT
// The two colour schemes of the console.
#pragma once

enum class ColourMode {
  normal,  // blue text on light yellow ("color E1")
  alert,   // red text on light aqua ("color b4")
};
