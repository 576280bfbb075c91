// SPDX-License-Identifier: MIT
#include "program.h"

#include <ostream>

#include "banner.h"
#include "console/console_input.h"
#include "console/number_format.h"
#include "console/standard_streams.h"
#include "console/text_output.h"
#include "scores/score_array.h"

namespace {

// One pass: a maximum, a set of scores, and their report. Returns false
// when standard input ended during it. Out of line: inlined into
// runProgram, which runs once, its seldom taken paths would be compiled for
// size, the divisions by constants among them as dividing instructions.
[[gnu::noinline]] bool runPass(ScoreArray& scores, int columns, std::istream& in,
                               std::ostream& out) {
  out.unsetf(std::ios::showpoint);
  writeText(out, "\n\nWhat is the maximum possible student score for this class? ");
  const std::optional<double> maxScore = askPositive("MAX STUDENT SCORE", in, out);
  if (!maxScore) {
    return false;
  }

  writeText(out,
            "\n\nEnter the students' scores. Enter a negative value to stop.\n"
            "\tPhysical size of the array is ");
  writeInteger(out, kPhysicalSize);
  writeText(out, ".\n\n");
  const std::optional<int> size =
      loadScores("score for student #", "Student Score", scores, *maxScore, in, out);
  if (!size) {
    return false;
  }

  writeText(out, "\nDone loading scores.\n    Logical size is: ");
  writeInteger(out, *size);
  // Both line ends flush standard output.
  writeText(out, "\n");
  flushOutput(out);
  writeText(out, "\n");
  flushOutput(out);
  writeText(out, "\nI am about to print the scores and statistics. \n");
  if (*size == 0) {
    writeText(out, "\tThe array is empty!\n");
  } else {
    writeText(out,
              "\nHere are the scores that you have stored in your array. \n"
              "    Note that the maximum value in the array should not exceed ");
    writeNumber(out, *maxScore);
    writeText(out, ".\n\nHow many elements do you want to print per line [1-");
    writeInteger(out, columns);
    writeText(out, "]? ");
    const std::optional<int> perLine = askPerLine("ELEMENTS PER LINE", columns, in, out);
    if (!perLine) {
      return false;
    }
    printScores(scores, *size, *perLine, out);
    writeText(out, "\n\nHere are the score statistics: \n");
    printStatistics(scores, *size, out);
  }
  writeText(out, "\n\n\t\t ************************ \n");
  return true;
}

}  // namespace

void runProgram(std::istream& in, std::ostream& out) {
  useNormalColours(out);
  setConsoleTitle(out);
  showBanner(out);
  writeText(out, "\n\nWhat is the maximun number of columns that can FIT in your screen? ");
  const std::optional<int> columns = askPositiveWhole("NUMBER OF COLUMNS", in, out);
  if (columns) {
    ScoreArray scores{};
    while (runPass(scores, *columns, in, out)) {
    }
  }
  writeText(out, "\n");
  restoreConsole(out);
  flushOutput(out);
}
