// SPDX-License-Identifier: MIT
// The benchmark's baseline: the straightforward program a first version
// would be, writing the same bytes on a pipe. Per answer it writes the
// question, reads with std::cin >> value (tied to std::cout, so standard
// output is flushed before every read) and discards the rest of the line.
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>

namespace {

// A failed read that did not reach end of input is answered and retried, so false means the input
// has ended. Text after a number is dropped: "12abc" gives 12. A last number with no line feed is
// still returned, and the next call returns false.
bool readValue(double& value) {
  while (!(std::cin >> value)) {
    if (std::cin.eof()) {
      return false;
    }
    std::cout << "\a\t ";
    // The error state must be cleared first: ignore takes nothing from a failed stream, so the
    // same bad characters would be read again.
    std::cin.clear();
    std::cin.ignore(80, '\n');
    std::cout << "    Invalid input. Please enter a number. Try again: ";
  }
  std::cin.ignore(80, '\n');
  return true;
}

// The range test also keeps the callers' casts to int defined: 2.0 passes, while 2.5 and 3e9 do
// not. NaN fails every comparison.
bool whole(double v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() &&
         v == std::trunc(v);
}

}  // namespace

int main() {
  std::cout << "\n\t     This program loads an array of doubles with students' score       \n"
               "\t           using a negative value as the loop's sentinel               \n"
               "\t                   calculate basic statistics                          \n"
               "\t        setting physical size to "
            << 30
            << " and default per line 5  \n"
               "\t                          by Quorvane                                  \n";
  std::cout << "\n\nWhat is the maximun number of columns that can FIT in your screen? ";
  double v;
  if (!readValue(v)) {
    std::cout << '\n';
    return 0;
  }
  // The words follow from the answer: -2.5 is told WHOLE POSITIVE, 2.5 only WHOLE and 0 only
  // POSITIVE.
  while (!(v > 0 && whole(v))) {
    std::cout << "\a\t NUMBER OF COLUMNS must be a " << (whole(v) ? "" : "WHOLE ")
              << (v <= 0 ? "POSITIVE " : "") << "number. Try again: ";
    if (!readValue(v)) {
      std::cout << '\n';
      return 0;
    }
  }
  const int columns = static_cast<int>(v);
  double scores[30];
  for (;;) {
    // Stream flags outlive a pass. Fixed notation and two decimals stay set, so a maximum of 100
    // is shown as 100 in the first pass and as 100.00 after statistics have been printed.
    std::cout.unsetf(std::ios::showpoint);
    std::cout << "\n\nWhat is the maximum possible student score for this class? ";
    double maxScore;
    if (!readValue(maxScore)) {
      break;
    }
    while (!(maxScore > 0)) {
      std::cout << "\a\t     Invalid MAX STUDENT SCORE. Please enter a number more than 0. Try "
                   "again: ";
      if (!readValue(maxScore)) {
        std::cout << '\n';
        return 0;
      }
    }
    std::cout << "\n\nEnter the students' scores. Enter a negative value to stop.\n"
              << "\tPhysical size of the array is " << 30 << ".\n\n";
    int size = 0;
    double last = 0;
    while (!(last < 0)) {
      std::cout << "Enter score for student #" << size + 1 << ": ";
      if (!readValue(last)) {
        std::cout << '\n';
        return 0;
      }
      // Only values above the maximum are refused: one equal to it is accepted, and a negative one
      // passes through to end the outer loop.
      while (last > maxScore) {
        std::cout << "\a\t     Invalid Student Score. Please enter a number less than " << maxScore
                  << ". Try again: ";
        if (!readValue(last)) {
          std::cout << '\n';
          return 0;
        }
      }
      // The sentinel is stored like a score and taken off the count after the loop, so it needs a
      // free slot too.
      scores[size++] = last;
      if (size == 30) {
        break;
      }
    }
    // Testing the value rather than the count covers a sentinel in the last slot: 29 scores and
    // then -1 make size 30, which drops to 29 with no full message.
    if (last < 0) {
      --size;
    } else {
      std::cout << "Array FULL! Cannot accept any more input.\n";
    }
    std::cout << "\nDone loading scores.\n    Logical size is: " << size << std::endl << std::endl;
    std::cout << "\nI am about to print the scores and statistics. \n";
    if (size == 0) {
      std::cout << "\tThe array is empty!\n";
    } else {
      std::cout << "\nHere are the scores that you have stored in your array. \n"
                << "    Note that the maximum value in the array should not exceed " << maxScore
                << ".\n";
      std::cout << "\nHow many elements do you want to print per line [1-" << columns << "]? ";
      double perLine;
      if (!readValue(perLine)) {
        break;
      }
      // The lower bound of 1 also keeps the remainder in the table loop from dividing by zero.
      while (!(perLine >= 1 && perLine <= columns && whole(perLine))) {
        std::cout << "\a\t ELEMENTS PER LINE must be a";
        if (!whole(perLine)) {
          std::cout << " WHOLE number";
        }
        if (perLine <= 1) {
          // Written as a double so that it takes the stream's current format: 1 in the first pass,
          // 1.00 once statistics have been printed.
          std::cout << " MORE than " << 1.0;
        }
        if (perLine >= columns) {
          std::cout << " LESS than " << static_cast<double>(columns);
        }
        std::cout << ". Try again: ";
        if (!readValue(perLine)) {
          std::cout << '\n';
          return 0;
        }
      }
      std::cout << std::showpoint << std::right << std::fixed << std::setprecision(3);
      for (int i = 0; i < size; ++i) {
        // The width lasts for one output only, so it is set again for each score, unlike the
        // precision.
        std::cout << std::setw(11) << scores[i];
        // Seven scores at 5 per line break after the fifth; the line of two is ended by the
        // heading that follows.
        if ((i + 1) % static_cast<int>(perLine) == 0) {
          std::cout << '\n';
        }
      }
      std::cout << "\n\nHere are the score statistics: \n";
      // At least one score is loaded here, so scores[0] is valid and the average does not divide
      // by zero.
      double sum = 0, high = scores[0], low = scores[0];
      for (int i = 0; i < size; ++i) {
        sum += scores[i];
        high = scores[i] > high ? scores[i] : high;
        low = scores[i] < low ? scores[i] : low;
      }
      std::cout << std::setprecision(2) << "\t*** The highest score is: " << std::setw(7) << high
                << std::endl
                << "\t*** The lowest  score is: " << std::setw(7) << low << std::endl
                << "\t*** The average score is: " << std::setw(7) << sum / size;
    }
    std::cout << "\n\n\t\t ************************ \n";
  }
  std::cout << '\n';
  return 0;
}
