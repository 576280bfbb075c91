// SPDX-License-Identifier: MIT
#include "console/terminal/core/line_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Types `keys` (as a terminal sends them) into `editor`; returns the last
// outcome.
EditOutcome type(LineEditor& editor, const std::string& keys) {
  // The decoder is new for each call and the editor is not: a key sequence must be whole within
  // one `keys`, while the answer, cursor, mode and history carry over to the next call.
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decodeInput(decoder, keys, events);
  // Settles an ESC that ends `keys`. It could still be the start of a sequence, so without this
  // call "123\x1b" would not clear the answer.
  decodeEscapeAlone(decoder, events);
  EditOutcome outcome = EditOutcome::editing;
  for (const InputEvent& event : events) {
    // Each event replaces the outcome of the one before, so a line ended in the middle of `keys`
    // is not reported. With no events the result stays `editing`.
    outcome = applyKey(editor, event);
  }
  return outcome;
}

// The answer with the cursor shown as '|'.
std::string shown(const LineEditor& editor) {
  std::string text = editor.answer;
  // `cursor` counts bytes, not characters: after "\xd9\xbc", one character, it is 2. It must not
  // be past the answer's end, where `insert` throws.
  text.insert(editor.cursor, "|");
  return text;
}

// `answer` is compared with what `shown` returns, so it holds the '|' of the cursor as well as the
// text.
struct Case {
  const char* name;
  std::string keys;
  std::string answer;
};

class LineEditorTest : public testing::TestWithParam<Case> {};

TEST_P(LineEditorTest, EditsTheAnswer) {
  LineEditor editor;
  type(editor, GetParam().keys);
  EXPECT_EQ(shown(editor), GetParam().answer);
}

// These are strings and not literals so that `+` can join them to the literals in the tables.
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kWordLeft = "\x1b[1;5D";
const std::string kWordRight = "\x1b[1;5C";

// Each row starts from an empty editor. Word erase takes the blanks before the cursor along with
// the word: "12 34 " becomes "12 |". It stops at the cursor, so "12 3|4" becomes "12 |4". In
// `LeadByteBeforeContinuationByte`, 0xd9 typed before a stray 0xbc forms one character with it,
// and the cursor goes past both. In `EraseJoiningTwoBytes`, erasing the 'x' joins its neighbours,
// and the cursor, which would be between them, goes back to 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTest,
    testing::Values(Case{"Typed", "80.5", "80.5|"},
                    Case{"InsertAfterLeft", "9" + kLeft + "1", "1|9"},
                    Case{"BackspaceErasesBeforeTheCursor",
                         "9\x7f"
                         "8",
                         "8|"},
                    Case{"BackspaceInTheMiddle", "123" + kLeft + "\x7f", "1|3"},
                    Case{"BackspaceAtTheStart", "1\x1b[H\x7f", "|1"},
                    Case{"DeleteAtTheCursor", "123\x1b[H\x1b[3~", "|23"},
                    Case{"DeleteAtTheEnd", "12\x1b[3~", "12|"},
                    Case{"HomeAndEnd",
                         "12\x1b[H"
                         "0\x1b[F"
                         "3",
                         "0123|"},
                    Case{"RightStopsAtTheEnd", "1" + kRight + kRight + "2", "12|"},
                    Case{"LeftStopsAtTheStart", "1" + kLeft + kLeft + "2", "2|1"},
                    Case{"WordLeft", "12 34  56" + kWordLeft, "12 34  |56"},
                    Case{"WordLeftTwice", "12 34  56" + kWordLeft + kWordLeft, "12 |34  56"},
                    Case{"WordRight", "12 34  56\x1b[H" + kWordRight, "12 |34  56"},
                    Case{"WordRightToTheEnd", "12 34\x1b[H" + kWordRight + kWordRight, "12 34|"},
                    Case{"EscapeClears", "123\x1b", "|"},
                    Case{"InsertOverwrites",
                         "123\x1b[H\x1b[2~"
                         "45",
                         "45|3"},
                    Case{"OverwriteAppendsAtTheEnd",
                         "1\x1b[2~"
                         "23",
                         "123|"},
                    Case{"InsertTwiceInserts",
                         "12\x1b[H\x1b[2~\x1b[2~"
                         "0",
                         "0|12"},
                    Case{"KillClears", "12 34\x15", "|"},
                    Case{"WordEraseErasesTheWordBefore", "12 34 \x17", "12 |"},
                    Case{"WordEraseInTheMiddle", "12 34" + kLeft + "\x17", "12 |4"},
                    // A UTF-8 character, with its combining mark, moves and erases as one.
                    Case{"Utf8CharacterErasedAsOne", "1\xe4\xb8\xad\x7f", "1|"},
                    Case{"CombiningMarkWithItsCharacter",
                         "e\xcc\x81"
                         "1" +
                             kLeft + kLeft + "\x1b[3~",
                         "|1"},
                    // Bytes that join those after or before them into one
                    // character: the cursor never falls inside it.
                    Case{"LeadByteBeforeContinuationByte",
                         "\xbc"
                         "1\x1b[H\xd9\x1b[?62;22c",
                         "\xd9\xbc|1"},
                    Case{"LetterBeforeCombiningMark",
                         "\xcc\x81"
                         "1\x1b[He",
                         "e\xcc\x81|1"},
                    Case{"EraseJoiningTwoBytes",
                         "\xd9"
                         "x\xbc" +
                             kLeft + "\x7f",
                         "|\xd9\xbc"},
                    Case{"RepliesChangeNothing",
                         "8\x1b]10;rgb:0/0/0\a\x1b[?62c"
                         "0",
                         "80|"},
                    Case{"UnknownKeysChangeNothing",
                         "8\x1b[21~\x1bO2P"
                         "0",
                         "80|"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Keys that work on the earlier answers "12" and "4561", the previous one,
// or ring the bell when they can do nothing.
struct HistoryCase {
  const char* name;
  std::string keys;
  std::string answer;
  // Whether at least one of the keys rang, not just the last: in `SearchKeepsTheLastFound` the '9'
  // rings and the arrow after it does not.
  bool bell;
};

class HistoryKeysTest : public testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryKeysTest, EditTheAnswer) {
  LineEditor editor;
  editor.history = {"12", "4561"};
  // One past the newest answer means that none is recalled yet, so walking back begins at "4561".
  editor.recalled = editor.history.size();
  bool bell = false;
  InputDecoder decoder;
  std::vector<InputEvent> events;
  // An ESC at the very end would stay undecided here, as `decodeEscapeAlone` is not called, so
  // each row ends with a complete key.
  decodeInput(decoder, GetParam().keys, events);
  for (const InputEvent& event : events) {
    applyKey(editor, event);
    // The flag is gathered and then cleared after each key, so that an early ring is not lost and
    // a later key is judged by its own.
    bell = bell || editor.bell;
    editor.bell = false;
  }
  EXPECT_EQ(shown(editor), GetParam().answer);
  EXPECT_EQ(bell, GetParam().bell);
}

const std::string kHome = "\x1b[H";

// F1 with the cursor at 1 copies the '5' of "4561", so "9" becomes "95". F2 then '6' copies the
// "45" before it, and F4 then '3' deletes the "12" before it. The arrow in
// `F4WaitsForACharacterOnly` ends the wait without moving the cursor, so the '3' goes in at the
// start. In `F8GoesRound` an empty start matches both answers: "4561", "12", then "4561" again.
// Ctrl+K takes "12", and Ctrl+Y inserts it after the '3' despite overwrite mode. The last row
// needs its length of 5 because of its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Keys, HistoryKeysTest,
    testing::Values(
        HistoryCase{"F1CopiesTheCharacterAtTheCursorsPlace", "9\x1bOP", "95|", false},
        HistoryCase{"F1PastThePreviousAnswerRings", "12345\x1bOP", "12345|", true},
        HistoryCase{"F3CopiesOverAndKeepsTheRest", "7777788" + kHome + "\x1bOR", "4561|788", false},
        HistoryCase{"F2CopiesUpToTheCharacter", "\x1bOQ6", "45|", false},
        HistoryCase{"F2WithoutTheCharacterRings", "\x1bOQ9", "|", true},
        HistoryCase{"F4DeletesUpToTheCharacter", "1234" + kHome + "\x1bOS3", "|34", false},
        HistoryCase{"F4WaitsForACharacterOnly", "12" + kHome + "\x1bOS\x1b[C3", "3|12", false},
        HistoryCase{"F8FromTheCursorsPlace", "\x1b[19~", "|4561", false},
        HistoryCase{"F8GoesRound", "\x1b[19~\x1b[19~\x1b[19~", "|4561", false},
        HistoryCase{"F8WithoutAMatchRings", "9\x1b[19~", "9|", true},
        HistoryCase{"PageUpAndPageDown", "7\x1b[5~", "12|", false},
        HistoryCase{"PageDownTheNewest", "7\x1b[5~\x1b[6~", "4561|", false},
        HistoryCase{"AltF7Forgets", "\x1b[18;3~\x1b[A\x1b[5~", "|", false},
        HistoryCase{"F7WithoutHistoryRings", "\x1b[18;3~\x1b[18~", "|", true},
        HistoryCase{"CtrlTAtTheEndSwapsTheLastTwo", "123\x14", "132|", false},
        HistoryCase{"CtrlTInTheMiddle", "123\x1b[D\x1b[D\x14", "21|3", false},
        HistoryCase{"CtrlTAtTheStartRings", "12" + kHome + "\x14", "|12", true},
        HistoryCase{"CtrlYInsertsEvenWhenOverwriting", "12" + kHome + "\x0b\x1b[2~3\x19", "312|",
                    false},
        HistoryCase{"CtrlYPutsBackAltD",
                    "12 34 5" + kHome +
                        "\x1b"
                        "d\x1b[F\x19",
                    " 34 512|", false},
        HistoryCase{"CtrlYPutsBackCtrlW", "12 34\x17\x1b[H\x19", "34|12 ", false},
        HistoryCase{"EscIsNotPutBack", "12\x1bx\x19", "x|", true},
        HistoryCase{"CtrlHomeAndCtrlEnd", "123456\x1b[D\x1b[D\x1b[1;5F\x1b[D\x1b[1;5H", "|4",
                    false},
        HistoryCase{"SearchKeepsTheLastFound",
                    "\x12"
                    "59\x1b[C",
                    "4561|", true},
        HistoryCase{"SearchLeftWithTheKeyApplied",
                    "\x12"
                    "2\x1b[D",
                    "1|2", false},
        HistoryCase{"OtherControlsRing",
                    std::string("1\x07\x1c\0"
                                "2",
                                5),
                    "12|", true}),
    [](const testing::TestParamInfo<HistoryCase>& info) { return info.param.name; });

TEST(LineEditor, EnterAndEndOfFile) {
  LineEditor editor;
  // The three calls share one editor, so their order matters. End of file ends the input only
  // while the answer is empty. After "9" it hands over a part and leaves the text in place, which
  // is why the Enter that follows still finds "9".
  EXPECT_EQ(type(editor, "\x04"), EditOutcome::endOfInput);
  EXPECT_EQ(type(editor, "9\x04"), EditOutcome::part);
  EXPECT_EQ(type(editor, "\r"), EditOutcome::line);
  EXPECT_EQ(editor.answer, "9");
}

TEST(LineEditor, EachAnswerStartsInInsertMode) {
  LineEditor editor;
  type(editor, "5\x1b[2~");
  // The Insert key before this had switched to overwriting. Were that mode kept, the '3' typed at
  // the start of "12" would give "3|2".
  startNewAnswer(editor, true);
  type(editor, "12\x1b[H3");
  EXPECT_EQ(shown(editor), "3|12");
}

TEST(LineEditor, AnswersAreKeptToTheLongest) {
  LineEditor editor;
  // What goes over the limit is dropped, and the answer is neither refused nor emptied: ten
  // characters too many leave exactly `kLongestAnswer`.
  type(editor, std::string(kLongestAnswer + 10, '1'));
  EXPECT_EQ(editor.answer.size(), kLongestAnswer);
}

TEST(LineEditor, UpAndDownWalkTheEarlierAnswers) {
  LineEditor editor;
  for (const char* answer : {"8", "100", "100", "", "90"}) {
    type(editor, answer);
    // Stores the answer and empties it, so that the next one does not add to it.
    startNewAnswer(editor, true);
  }
  // Repeated and empty answers are kept once, or not at all.
  EXPECT_EQ(editor.history, (std::deque<std::string>{"8", "100", "90"}));
  // Typed but never entered, so it is not in the history. The editor has to keep it aside when Up
  // replaces it.
  type(editor, "7");
  type(editor, "\x1b[A");
  EXPECT_EQ(shown(editor), "90|");
  // From "90" only two older answers are left, so the third Up has nowhere to go and stays on "8".
  type(editor, "\x1b[A\x1b[A\x1b[A");
  EXPECT_EQ(shown(editor), "8|");
  type(editor, "\x1b[B");
  EXPECT_EQ(shown(editor), "100|");
  // Past the newest: what was typed before Up.
  type(editor, "\x1b[B\x1b[B\x1b[B");
  EXPECT_EQ(shown(editor), "7|");
  // A recalled answer is edited like a typed one.
  type(editor,
       "\x1b[A\x7f"
       "5");
  EXPECT_EQ(shown(editor), "95|");
  startNewAnswer(editor, true);
  // The edited text is stored as a new answer at the end.
  EXPECT_EQ(editor.history.back(), "95");
  // A new answer also puts the walk back past the newest, so one Up gives "95" wherever the last
  // walk stopped.
  type(editor, "\x1b[A");
  EXPECT_EQ(shown(editor), "95|");
}

TEST(LineEditor, HistoryKeepsTheNewest) {
  LineEditor editor;
  for (std::size_t i = 0; i < kHistorySize + 5; ++i) {
    // The answer is set directly, without keys. The numbers all differ, since a repeated answer
    // would not be stored and the count would fall short.
    editor.answer = std::to_string(i);
    startNewAnswer(editor, true);
  }
  ASSERT_EQ(editor.history.size(), kHistorySize);
  // Of the answers "0" and up, five more than fit, the oldest are dropped from the front: "0" to
  // "4" are gone and "5" is the oldest left.
  EXPECT_EQ(editor.history.front(), "5");
}

}  // namespace
