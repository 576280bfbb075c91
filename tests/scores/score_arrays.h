// SPDX-License-Identifier: MIT
// Score arrays for tests.
#pragma once

#include <vector>

#include "scores/score_array.h"

// `values` from slot 0; the slots after them hold -99, which must never be
// read.
inline ScoreArray arrayOf(const std::vector<double>& values) {
  ScoreArray scores{};
  scores.fill(-99);
  int i = 0;
  for (double v : values) {
    scores[i++] = v;
  }
  return scores;
}
