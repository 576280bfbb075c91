// SPDX-License-Identifier: MIT
#include "banner.h"

#include <ostream>

#include "console/text_output.h"
#include "scores/score_array.h"

// The text is written in two parts around kPhysicalSize, so the size shown follows that constant,
// while the default of 5 per line is fixed wording in the second part.
void showBanner(std::ostream& out) {
  writeText(out,
            "\n"
            "\t     This program loads an array of doubles with students' score       \n"
            "\t           using a negative value as the loop's sentinel               \n"
            "\t                   calculate basic statistics                          \n"
            "\t        setting physical size to ");
  writeInteger(out, kPhysicalSize);
  writeText(out,
            " and default per line 5  \n"
            "\t                          by Quorvane                                  \n");
}
