// SPDX-License-Identifier: MIT
#include "program.h"

#include <gtest/gtest.h>

#include <string>

#include "console_streams.h"

namespace {

const std::string kColumnsQuestion =
    "\n\nWhat is the maximun number of columns that can FIT in your screen? ";

// The text between the start of a run and its first question.
std::string startUp() {
  ConsoleStreams console;
  resetConsole(console, "");
  restoreConsole(console.out);  // so that the run's first switch shows
  console.out.str("");
  runProgram(console.in, console.out);
  const std::string text = console.out.str();
  return text.substr(0, text.find(kColumnsQuestion));
}

// Start-up sets the colours, then the title, then writes the banner.
TEST(RunProgram, StartsWithColoursTitleAndBanner) {
  const std::string text = startUp();
  EXPECT_EQ(text.rfind("<normal><title>\n\t     This program", 0), 0u) << text;
}

TEST(RunProgram, EndOfInputEndsTheRunAndGivesTheConsoleBack) {
  ConsoleStreams console;
  resetConsole(console, "8\n100\n90\n");
  runProgram(console.in, console.out);
  const std::string text = console.out.str();
  const std::string ending = "Enter score for student #2: \n<restore>";
  ASSERT_GE(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

TEST(RunProgram, RejectionColoursLastUntilANumberIsAccepted) {
  ConsoleStreams console;
  resetConsole(console, "0\nx\n8\n");
  runProgram(console.in, console.out);
  const std::string text = console.out.str();
  const std::string expected =
      kColumnsQuestion +
      "<alert>\a\t NUMBER OF COLUMNS must be a POSITIVE number. Try again: "
      "\a\t     Invalid input. Please enter a number. Try again: <normal>"
      "\n\nWhat is the maximum";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

}  // namespace
