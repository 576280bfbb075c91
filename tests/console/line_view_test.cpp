// SPDX-License-Identifier: MIT
#include "console/line_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineView, AnswerTypedAtTheEndIsEchoedAsTyped) {
  LineView view = viewAfterQuestion("Q? ", 80);
  EXPECT_EQ(drawAnswer(view, "8", 1), "8");
  EXPECT_EQ(drawAnswer(view, "80", 2), "0");
  EXPECT_EQ(drawAnswer(view, "80.5", 4), ".5");
}

TEST(LineView, EditsRedrawFromTheFirstChange) {
  LineView view = viewAfterQuestion("Q? ", 80);
  drawAnswer(view, "80", 2);
  EXPECT_EQ(drawAnswer(view, "8", 1), "\b\x1b[K");
  drawAnswer(view, "80", 2);
  EXPECT_EQ(drawAnswer(view, "80", 1), "\b");
  EXPECT_EQ(drawAnswer(view, "850", 2), "50\b");
  EXPECT_EQ(drawAnswer(view, "850", 0), "\x1b[2D");
  EXPECT_EQ(drawAnswer(view, "", 0), "\x1b[K");
}

TEST(LineView, LongAnswersWrap) {
  // 3 columns of question and 7 of answer fill the row: the next character
  // goes to the next row, where the terminal puts it.
  LineView view = viewAfterQuestion("Q? ", 10);
  EXPECT_EQ(drawAnswer(view, "1234567", 7), "1234567");
  EXPECT_EQ(drawAnswer(view, "12345678", 8), "8");
  EXPECT_EQ(drawAnswer(view, "12345678", 7), "\b");
  EXPECT_EQ(drawAnswer(view, "12345678", 0), "\x1b[1A\x1b[3C");
  // Erasing the first character moves the rest back over the row's end.
  EXPECT_EQ(drawAnswer(view, "2345678", 0), "2345678\n\r\x1b[K\x1b[1A\x1b[3C");
  EXPECT_EQ(moveToEnd(view), "\x1b[6C");
}

TEST(LineView, DoubleWidthCharacterThatDoesNotFitGoesToTheNextRow) {
  LineView view = viewAfterQuestion("Q? ", 10);
  drawAnswer(view, "123456", 6);
  // A space clears the row's last column, then the character wraps.
  EXPECT_EQ(drawAnswer(view, "123456\xe4\xb8\xad", 9), " \xe4\xb8\xad");
  EXPECT_EQ(drawAnswer(view, "123456\xe4\xb8\xad", 6), "\x1b[2D");
  EXPECT_EQ(drawAnswer(view,
                       "123456\xe4\xb8\xad"
                       "1",
                       10),
            "\x1b[2C1");
}

TEST(LineView, ControlCharactersAndBrokenBytesShowSafely) {
  LineView view = viewAfterQuestion("", 80);
  EXPECT_EQ(drawAnswer(view, "\x01\x1b\xff\xc2\x85", 5), "^A^[??");
}

TEST(LineView, QuestionIsMeasuredAndWrittenAgainWithoutItsBell) {
  const std::string question = "\a\t \x1b[0;31;106m    Invalid input. Try again: \x1b]10;x\a";
  LineView view = viewAfterQuestion(question, 80);
  EXPECT_EQ(view.answerStart.column, 39);
  EXPECT_EQ(view.answerStart.row, 0);
  drawAnswer(view, "12", 1);
  EXPECT_EQ(redrawAll(view, 0, 80, "12", 1),
            "\r\x1b[J\t \x1b[0;31;106m    Invalid input. Try again: 12\b");
}

TEST(LineView, WideQuestionWrapsBeforeTheAnswer) {
  LineView view = viewAfterQuestion(std::string(25, 'q'), 10);
  EXPECT_EQ(view.answerStart.row, 2);
  EXPECT_EQ(view.answerStart.column, 5);
}

TEST(LineView, ResizeNeverGoesAboveTheQuestion) {
  LineView view = viewAfterQuestion("Q? ", 10);
  drawAnswer(view, std::string(22, '1'), 22);
  ASSERT_EQ(view.cursor.row, 2);
  // Unknown: rows as they were when the window narrows, joined when it
  // widens, whichever is fewer.
  EXPECT_EQ(rowsUpAfterResize(view, 5, -1), 2);
  EXPECT_EQ(rowsUpAfterResize(view, 40, -1), 0);
  // The column the terminal reports tells whether it wrapped the line anew
  // (25 % 7 = 4) or kept the rows (column 5).
  EXPECT_EQ(rowsUpAfterResize(view, 7, 4), 3);
  EXPECT_EQ(rowsUpAfterResize(view, 7, 5), 2);
  EXPECT_EQ(rowsUpAfterResize(view, 40, 25), 0);
  EXPECT_EQ(rowsUpAfterResize(view, 40, 5), 2);
  // 25 % 20 = 5: the same column either way.
  EXPECT_EQ(rowsUpAfterResize(view, 20, 5), 1);
  EXPECT_EQ(redrawAll(view, 2, 40, std::string(22, '1'), 22).substr(0, 8), "\x1b[2A\r\x1b[J");
  EXPECT_EQ(view.width, 40);
  EXPECT_EQ(view.cursor.row, 0);
  EXPECT_EQ(view.cursor.column, 25);
}

TEST(LineView, CharactersAndWidths) {
  const std::string text =
      "a\xe4\xb8\xad"
      "e\xcc\x81\xff";
  EXPECT_EQ(nextCharacter(text, 0), 1u);
  EXPECT_EQ(nextCharacter(text, 1), 4u);
  EXPECT_EQ(nextCharacter(text, 4), 7u);
  EXPECT_EQ(nextCharacter(text, 7), 8u);
  EXPECT_EQ(previousCharacter(text, 8), 7u);
  EXPECT_EQ(previousCharacter(text, 7), 4u);
  EXPECT_EQ(previousCharacter(text, 4), 1u);
  EXPECT_EQ(codePointWidth(U'a'), 1);
  EXPECT_EQ(codePointWidth(0x4e2d), 2);
  EXPECT_EQ(codePointWidth(0x1f600), 2);
  EXPECT_EQ(codePointWidth(0x0301), 0);
  EXPECT_EQ(codePointWidth(0xe9), 1);
}

}  // namespace
