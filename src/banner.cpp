#include "banner.h"

#include <ostream>

#include "scores/score_array.h"

void showBanner(std::ostream& out) {
  out << "\n"
      << "\t     This program loads an array of doubles with students' score       \n"
      << "\t           using a negative value as the loop's sentinel               \n"
      << "\t                   calculate basic statistics                          \n"
      << "\t        setting physical size to " << kPhysicalSize << " and default per line 5  \n"
      << "\t                          by Quorvane                                  \n";
}
