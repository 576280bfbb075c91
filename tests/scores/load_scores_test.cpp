// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "console_streams.h"
#include "scores/score_array.h"

namespace {

// Feeds typed lines to loadScores through in-memory streams and compares the returned count, the
// stored scores and the complete console text. The fixture's load() resets the streams and the
// array before each run, so a test sees only its own output. A sentinel or a full array yields the
// number of scores stored, while running out of input yields nullopt. prompts() and answers()
// build the long expected and typed texts, with both ends of the prompt range included.
std::string prompts(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) {
    text += "Enter score for student #" + std::to_string(n) + ": ";
  }
  return text;
}

std::string answers(int count, const std::string& each) {
  std::string text;
  for (int n = 0; n < count; ++n) {
    text += each + "\n";
  }
  return text;
}

class LoadScores : public testing::Test {
 protected:
  std::optional<int> load(const std::string& typed, double maxScore = 100) {
    resetConsole(console, typed);
    // A slot that loadScores leaves alone still holds -99, which no test types as a score.
    scores.fill(-99);
    return loadScores("score for student #", "Student Score", scores, maxScore, console.in,
                      console.out);
  }
  ConsoleStreams console;
  ScoreArray scores{};
};

TEST_F(LoadScores, SentinelFirstGivesEmptyArray) {
  EXPECT_EQ(load("-1\n"), 0);
  EXPECT_EQ(console.out.str(), prompts(1, 1));
}

TEST_F(LoadScores, StoresScoresUntilTheSentinel) {
  EXPECT_EQ(load("90\n80.5\n100\n-3\n"), 3);
  EXPECT_EQ(console.out.str(), prompts(1, 4));
  EXPECT_EQ(scores[0], 90);
  EXPECT_EQ(scores[1], 80.5);
  EXPECT_EQ(scores[2], 100);
}

TEST_F(LoadScores, ThirtyScoresFillTheArray) {
  EXPECT_EQ(load(answers(30, "0") + "5\n"), 30);
  EXPECT_EQ(console.out.str(), prompts(1, 30) + "Array FULL! Cannot accept any more input.\n");
  // Error flags left by the load would make get() fail. Reading '5' also shows that the line end
  // after the thirtieth score was consumed.
  console.in.clear();
  EXPECT_EQ(console.in.get(), '5');  // no 31st value is asked for
}

// The thirtieth prompt appears, but 29 scores leave a slot free, so no "Array FULL!" line follows.
TEST_F(LoadScores, SentinelAsThirtiethValue) {
  EXPECT_EQ(load(answers(29, "50") + "-1\n"), 29);
  EXPECT_EQ(console.out.str(), prompts(1, 30));
}

TEST_F(LoadScores, MinusZeroIsAScore) {
  EXPECT_EQ(load("-0\n-1\n"), 1);
  // Minus zero equals zero in a comparison, so only the sign bit shows that it was stored
  // unchanged.
  EXPECT_TRUE(std::signbit(scores[0]));
}

// Three values are typed but only two prompts appear: 7 answers the rejection message, lands in
// slot 0, and the next prompt is for #2.
TEST_F(LoadScores, RejectedScoreIsAskedAgainWithoutThePrompt) {
  EXPECT_EQ(load("101\n7\n-1\n"), 1);
  EXPECT_EQ(console.out.str(),
            prompts(1, 1) +
                "<alert>\a\t     Invalid Student Score. Please enter a number less "
                "than 100. Try again: <normal>" +
                prompts(2, 2));
  EXPECT_EQ(scores[0], 7);
}

TEST_F(LoadScores, EndOfInputEndsLoading) {
  // One score was accepted, yet the result is nullopt rather than 1, which keeps a cut-off input
  // distinct from a finished list.
  EXPECT_EQ(load("90\n"), std::nullopt);
}

}  // namespace

namespace {

// The prompt is written after "Enter ", whatever its length.
TEST(LoadScoresPrompt, AnyLengthFollowsEnter) {
  // With "Enter " in front, these give 6, 7, 64, 65 and 306 characters before the number.
  for (const std::string& prompt : {std::string(), std::string("#"), std::string(58, 'p'),
                                    std::string(59, 'q'), std::string(300, 'r')}) {
    ConsoleStreams console;
    resetConsole(console, "5\n-1\n");
    ScoreArray scores{};
    ASSERT_EQ(loadScores(prompt, "Student Score", scores, 100, console.in, console.out), 1);
    EXPECT_EQ(console.out.str(), "Enter " + prompt + "1: Enter " + prompt + "2: ") << prompt.size();
  }
}

}  // namespace
