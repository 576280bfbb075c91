// SPDX-License-Identifier: MIT
#include <iomanip>
#include <ostream>

#include "console/number_format.h"
#include "console/text_output.h"
#include "scores/score_array.h"

// Writes scores as a table: with 5 scores, 2 per line, line feeds follow the second and fourth,
// leaving the last row open.
void printScores(const ScoreArray& scores, int size, int perLine, std::ostream& out) {
  out << std::showpoint << std::right << std::fixed << std::setprecision(3);
  for (int i = 0; i < size; ++i) {
    writeFixed<3>(out, scores[i], 11);
    if ((i + 1) % perLine == 0) {
      writeText(out, "\n");
    }
  }
  out.clear();
}
