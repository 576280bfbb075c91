// SPDX-License-Identifier: MIT
#include "console/terminal/core/line_view.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/terminal/core/characters.h"
#include "console/terminal/core/line_editor.h"
#include "console/terminal/core/terminal_input.h"

namespace {

// The view draws an answer's characters; these tests give the text they
// are made of.
Answer answerOf(std::string_view text) {
  Answer answer;
  setAnswer(answer, text);
  return answer;
}

std::string drawAnswer(LineView& view, std::string_view text, std::size_t cursor) {
  Answer answer = answerOf(text);
  return ::drawAnswer(view, answer, cursor);
}

std::string redrawAll(LineView& view, int rowsUp, int width, std::string_view text,
                      std::size_t cursor) {
  Answer answer = answerOf(text);
  return ::redrawAll(view, rowsUp, width, answer, cursor);
}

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

TEST(LineView, CaretFormsAtTheEdgesOfTheControls) {
  LineView view = viewAfterQuestion("", 80);
  EXPECT_EQ(drawAnswer(view, std::string("\0\x1f \x7e\x7f", 5), 5), "^@^_ ~^?");
}

TEST(LineView, TabStopsAtTheRowsEnd) {
  // From the row's last column, a tab takes that column only.
  LineView view = viewAfterQuestion("Q? ", 10);
  EXPECT_EQ(drawAnswer(view, "123456\t", 7), "123456 ");
  EXPECT_EQ(drawAnswer(view, "123456\t1", 8), "1");
  EXPECT_EQ(moveToEnd(view), "");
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

TEST(LineView, ALongRowsTailStartsAtAScreenRowsStart) {
  // Wide characters, a tab and colours on the way: the tail takes the
  // places the whole row takes, from a row's start.
  std::string row = "\x1b[0;31m\a";
  for (int i = 0; i < 300; ++i) {
    row += i % 7 == 0 ? "\xe4\xb8\xad" : i % 11 == 0 ? "\t" : "x";
  }
  const std::string tail = rowTail(row, 10, 100);
  EXPECT_GE(tail.size(), 100u);
  EXPECT_LT(tail.size(), 130u);
  EXPECT_EQ(viewAfterQuestion(tail, 10).answerStart.column,
            viewAfterQuestion(row, 10).answerStart.column);
  // A short row is kept whole, as it is shown.
  EXPECT_EQ(rowTail("Q?\a ", 10, 100), "Q? ");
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

TEST(LineView, PrintableAsciiRunsEndAtAnyOtherByte) {
  // Every byte at every place of a text longer than two words, the run
  // counted from the start and from the middle of a word.
  for (int byte = 0; byte < 256; ++byte) {
    const bool printable = byte >= 0x20 && byte < 0x7f;
    for (std::size_t place = 0; place < 20; ++place) {
      std::string text(20, 'a');
      text[place] = static_cast<char>(byte);
      ASSERT_EQ(printableAsciiRun(text, 0), printable ? 20 : place) << byte << " at " << place;
      if (place >= 3) {
        ASSERT_EQ(printableAsciiRun(text, 3), printable ? 17 : place - 3) << byte;
      }
    }
  }
  EXPECT_EQ(printableAsciiRun("", 0), 0u);
}

TEST(LineView, WidthsAtTheEdgesOfMarksWithinWideBlocks) {
  // Marks inside the wide blocks (the ideographic tone marks, the kana
  // voicing marks, the skin tones among the emoji) take none, the blocks
  // around them two; the edges of the table, one.
  const std::pair<char32_t, int> kWidths[] = {
      {0x2ff, 1},   {0x300, 0},   {0x36f, 0},   {0x370, 1},   {0x1100, 2},  {0x115f, 2},
      {0x1160, 0},  {0x11ff, 0},  {0x1200, 1},  {0x2e80, 2},  {0x3029, 2},  {0x302a, 0},
      {0x302f, 0},  {0x3030, 2},  {0x3098, 2},  {0x3099, 0},  {0x309a, 0},  {0x309b, 2},
      {0x9fff, 2},  {0xa000, 2},  {0x1f3fa, 2}, {0x1f3fb, 0}, {0x1f3ff, 0}, {0x1f400, 2},
      {0x1f650, 1}, {0x3fffd, 2}, {0x3fffe, 1}, {0xe0fff, 0}, {0xe1000, 1}, {0x10ffff, 1},
  };
  for (const auto& [code, columns] : kWidths) {
    EXPECT_EQ(codePointWidth(code), columns) << std::hex << static_cast<unsigned>(code);
  }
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

namespace {

// A view that lays out only what changed since it drew the answer last
// writes the same bytes, and holds the same places, as one that lays out
// and compares the whole answer every time: random keys edit the answer
// anywhere (marks and wide characters, tabs, overwriting, the search's
// prompt and back), in windows narrow enough to wrap.
TEST(LineView, LayingOutFromTheFirstChangeDrawsAsTheWholeAnswerDoes) {
  const std::vector<InputEvent> keys = [] {
    std::vector<InputEvent> events;
    const auto key = [&events](InputKind kind, const char* text, int functionKey) {
      events.emplace_back();
      events.back().kind = kind;
      events.back().text = text;
      events.back().functionKey = functionKey;
    };
    for (const char* text : {"a", "1", " ", "\t", "\xcc\x81", "\xe4\xb8\xad", "\xff", "\x01"}) {
      key(InputKind::text, text, 0);
    }
    for (InputKind kind :
         {InputKind::backspace, InputKind::deleteKey, InputKind::left, InputKind::right,
          InputKind::home, InputKind::end, InputKind::insert, InputKind::eraseWord, InputKind::yank,
          InputKind::transpose, InputKind::search, InputKind::escape, InputKind::up}) {
      key(kind, "", 0);
    }
    key(InputKind::function, "", 3);
    return events;
  }();
  std::mt19937 random(3);
  for (int run = 0; run < 200; ++run) {
    const int width = 4 + run % 13;
    LineEditor editor;
    editor.history = {"a\tb",
                      "\xe4\xb8\xad\xe4\xb8\xad"
                      "1"};
    editor.recalled = editor.history.size();
    LineView view = viewAfterQuestion("Q? ", width);
    LineView whole = view;
    for (int step = 0; step < 60; ++step) {
      const int typed = 1 + static_cast<int>(random() % 3);
      for (int i = 0; i < typed; ++i) {
        if (applyKey(editor, keys[random() % keys.size()]) == EditOutcome::line) {
          startNewAnswer(editor, true);
        }
      }
      std::size_t cursor = 0;
      Answer& shown = lineShown(editor, cursor);
      Answer fresh = answerOf(shown.text);
      ASSERT_EQ(drawAnswer(view, shown, cursor), ::drawAnswer(whole, fresh, cursor))
          << "run " << run << ", step " << step;
      ASSERT_EQ(view.drawnText, whole.drawnText);
      ASSERT_EQ(view.drawn.size(), whole.drawn.size());
      for (std::size_t i = 0; i < view.drawn.size(); ++i) {
        const DrawnCharacter& a = view.drawn[i];
        const DrawnCharacter& b = whole.drawn[i];
        ASSERT_TRUE(a.place.row == b.place.row && a.place.column == b.place.column &&
                    a.columns == b.columns && a.wrapped == b.wrapped &&
                    a.character.begin == b.character.begin && a.character.end == b.character.end)
            << "run " << run << ", step " << step << ", character " << i;
      }
      ASSERT_EQ(endMove(view), endMove(whole));
    }
  }
}

// Random bytes, rich in what escape sequences and UTF-8 are made of, keyed
// into the editor and drawn: whatever comes, the answer stays well formed
// and the echo holds no control but the cursor moves and erases the view
// writes itself.
TEST(LineView, AnyBytesGiveAWellFormedAnswerAndASafeEcho) {
  static const char kAlphabet[] =
      "\x1b[]PX^_O?>;0123456789cR~ABCDHF\x7f\x08\r\n\x15\x17\x04\x07\x18\x9b\x9d\x9c"
      "\xc3\xa9\xe4\xb8\xad\xcc\x81\xf0\x9f\x98\x80\xff\xc2\x85\t a";
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  std::mt19937 random(7);
  for (int run = 0; run < 300; ++run) {
    InputDecoder decoder;
    LineEditor editor;
    LineView view = viewAfterQuestion("Q? ", 7 + run % 30);
    for (int chunk = 0; chunk < 40; ++chunk) {
      std::string bytes;
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) {
        bytes += alphabet[random() % alphabet.size()];
      }
      std::vector<InputEvent> events;
      decodeInput(decoder, bytes, events);
      if (random() % 4 == 0) {
        decodeEscapeAlone(decoder, events);
      }
      for (const InputEvent& event : events) {
        if (applyKey(editor, event) == EditOutcome::line) {
          startNewAnswer(editor, true);
          view = viewAfterQuestion("Q? ", view.width);
        }
      }
      ASSERT_LE(editor.cursor, editor.answer.size());
      ASSERT_EQ(nextCharacter(editor.answer, previousCharacter(editor.answer, editor.cursor)) ==
                        editor.cursor ||
                    editor.cursor == 0,
                true);
      for (char c : editor.answer) {
        ASSERT_NE(c, '\x1b') << "an escape typed into the answer";
      }
      const std::string out = drawAnswer(view, editor.answer, editor.cursor);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c == 0x1b) {
          std::size_t j = i + 1;
          ASSERT_LT(j, out.size());
          ASSERT_EQ(out[j], '[');
          while (++j < out.size() && out[j] >= '0' && out[j] <= '9') {
          }
          ASSERT_LT(j, out.size());
          ASSERT_NE(std::string("ABCDJK").find(out[j]), std::string::npos) << out;
          i = j;
        } else if (c >= 0x80) {
          // Whole UTF-8 characters only, none of them a C1 control.
          const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
          ASSERT_NE(length, 0u);
          ASSERT_LE(i + length, out.size());
          char32_t code = c & (0x7f >> length);
          for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(out[i + k]) & 0x3f);
          }
          ASSERT_GE(code, 0xa0u);
          i += length - 1;
        } else {
          ASSERT_TRUE(c >= 0x20 || c == '\b' || c == '\r' || c == '\n') << static_cast<int>(c);
          ASSERT_NE(c, 0x7f);
        }
      }
      ASSERT_LE(view.cursor.row, 1 + static_cast<int>(editor.answer.size()));
    }
  }
}

}  // namespace
