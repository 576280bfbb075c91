// SPDX-License-Identifier: MIT
#include "console/terminal/core/answer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/core/characters.h"
#include "console/terminal/core/line_editor.h"
#include "console/terminal/core/terminal_input.h"

namespace {

// Each character as it is shown, a tab as "\t", and the columns it takes:
// "a1|?1|^A2".
std::string described(const Answer& answer) {
  std::string out;
  std::string room;
  for (std::size_t i = 0; i < answer.characters.size(); ++i) {
    const AnswerCharacter& character = answer.characters[i];
    out += i > 0 ? "|" : "";
    // A tab's width depends on where it stands, so its kept width is 0 and it is written out by
    // name: "1\t" becomes "11|\t0".
    out += character.shown == Shown::tab ? "\\t"
                                         : std::string(shownBytes(answer.text, character, 0, room));
    // The width follows the character directly, so the digit 8, one column wide, reads as "81".
    out += std::to_string(character.columns);
  }
  return out;
}

Answer answerOf(std::string_view text) {
  Answer answer;
  setAnswer(answer, text);
  return answer;
}

// The characters kept after edits are those found afresh in the text.
void expectAsFoundAfresh(const Answer& answer) {
  const Answer fresh = answerOf(answer.text);
  // The loop below indexes both lists by the same i, so unequal sizes must stop here. A failed
  // ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(answer.characters.size(), fresh.characters.size()) << described(answer);
  for (std::size_t i = 0; i < fresh.characters.size(); ++i) {
    const AnswerCharacter& kept = answer.characters[i];
    const AnswerCharacter& found = fresh.characters[i];
    ASSERT_EQ(kept.begin, found.begin) << i;
    ASSERT_EQ(kept.end, found.end) << i;
    ASSERT_EQ(kept.shown, found.shown) << i;
    ASSERT_EQ(kept.columns, found.columns) << i;
  }
}

struct ShownCase {
  const char* name;
  // A std::string rather than a C string, because one row holds a zero byte and passes its length,
  // 3, explicitly.
  std::string text;
  std::string characters;
};

class AnswerShownTest : public testing::TestWithParam<ShownCase> {};

TEST_P(AnswerShownTest, KeepsEachCharactersLookAndWidth) {
  const Answer answer = answerOf(GetParam().text);
  EXPECT_EQ(described(answer), GetParam().characters);
  // The last character must reach the end of the text, so no trailing bytes are dropped. back()
  // needs at least one character, so this table cannot take an empty text.
  EXPECT_EQ(answer.characters.back().end, answer.text.size());
}

// Some literals are split after a hex escape because the escape would take in any hex digit that
// follows: the width 2 after "\xad" has to start a new literal.
INSTANTIATE_TEST_SUITE_P(
    Characters, AnswerShownTest,
    testing::Values(ShownCase{"Ascii", "8 .", "81| 1|.1"},
                    ShownCase{"WideAndLatin", "\xe4\xb8\xad\xc3\xa9",
                              "\xe4\xb8\xad"
                              "2|\xc3\xa9"
                              "1"},
                    ShownCase{"MarkJoinsItsLetter", "e\xcc\x81x",
                              "e\xcc\x81"
                              "1|x1"},
                    ShownCase{"MarkAloneOnASpace", "\xcc\x81",
                              " \xcc\x81"
                              "1"},
                    ShownCase{"MarkAfterAControlOnASpace", "\x01\xcc\x81",
                              "^A2| \xcc\x81"
                              "1"},
                    ShownCase{"CaretForms", std::string("\0\x1f\x7f", 3), "^@2|^_2|^?2"},
                    ShownCase{"NoCharacterAndC1AsQuestionMarks", "\xff\xc2\x85\xe4\xb8",
                              "?1|?1|?1|?1"},
                    ShownCase{"TabsColumnsAreThePlaces", "1\t", "11|\\t0"}),
    [](const testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

// Edits whose bytes join or part the characters around them.
struct EditCase {
  const char* name;
  std::string text;
  // Byte offsets, not character counts, with the end excluded: 1 to 4 replaces the three bytes of
  // a wide character after "a". Equal offsets only insert, and an empty insertion only erases.
  std::size_t from;
  std::size_t to;
  std::string inserted;
  std::string characters;
};

class AnswerEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(AnswerEditTest, FindsTheCharactersAroundTheEditAgain) {
  Answer answer = answerOf(GetParam().text);
  replaceInAnswer(answer, GetParam().from, GetParam().to, GetParam().inserted);
  EXPECT_EQ(described(answer), GetParam().characters);
  // Needed besides the comparison above, since the described form does not show where each
  // character begins and ends.
  expectAsFoundAfresh(answer);
}

// An edit can change characters outside the replaced bytes. Erasing the x of "\xd9x\xbc" brings
// two stray bytes together as one character, and erasing the e of "1e\xcc\x81" hands its mark to
// the 1, leaving one character of one column.
INSTANTIATE_TEST_SUITE_P(
    Edits, AnswerEditTest,
    testing::Values(EditCase{"TypedAtTheEnd", "12", 2, 2, "3", "11|21|31"},
                    EditCase{"MarkTypedAfterALetter", "ex", 1, 1, "\xcc\x81",
                             "e\xcc\x81"
                             "1|x1"},
                    EditCase{"LetterTypedBeforeALoneMark",
                             "\xcc\x81"
                             "1",
                             0, 0, "e",
                             "e\xcc\x81"
                             "1|11"},
                    EditCase{"LeadByteBeforeAContinuationByte",
                             "\xbc"
                             "1",
                             0, 0, "\xd9",
                             "\xd9\xbc"
                             "1|11"},
                    EditCase{"ErasedBetweenLeadAndContinuation", "\xd9x\xbc", 1, 2, "",
                             "\xd9\xbc"
                             "1"},
                    EditCase{"LetterErasedLeavesItsMarkOnASpace",
                             "\x01"
                             "e\xcc\x81",
                             1, 2, "",
                             "^A2| \xcc\x81"
                             "1"},
                    EditCase{"LetterErasedGivesItsMarkToTheOneBefore", "1e\xcc\x81", 1, 2, "",
                             "1\xcc\x81"
                             "1"},
                    EditCase{"WideCharacterReplacedInTheMiddle",
                             "a\xe4\xb8\xad"
                             "b",
                             1, 4, "\t", "a1|\\t0|b1"},
                    EditCase{"AllErased",
                             "\xe4\xb8\xad"
                             "1",
                             0, 4, "", ""}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Drawn from byte by byte, so the tests meet whole characters as well as lone lead and
// continuation bytes.
const std::string kAlphabet =
    "ae 1\t\x01\x7f\xff\xc2\x85\xcc\x81\xe4\xb8\xad\xd9\xbc\xf0\x9f\x98\x80\xe0\xa0";

TEST(Answer, AnyEditsKeepTheCharactersAsFoundAfresh) {
  // The fixed seed repeats the same edits on every run, so a failure can be reproduced.
  std::mt19937 random(11);
  for (int run = 0; run < 200; ++run) {
    Answer answer;
    for (int edit = 0; edit < 30; ++edit) {
      const std::size_t size = answer.text.size();
      const std::size_t from = random() % (size + 1);
      // The + 1 lets the range reach the end of the text and keeps the divisor above zero. With
      // size 10 and from 7, to falls in 7 to 10; from equal to size leaves a plain insertion at
      // the end.
      const std::size_t to = from + random() % (size - from + 1);
      std::string inserted;
      // Zero to four bytes; with zero, the edit only erases.
      for (std::size_t i = random() % 5; i > 0; --i) {
        inserted += kAlphabet[random() % kAlphabet.size()];
      }
      replaceInAnswer(answer, from, to, inserted);
      expectAsFoundAfresh(answer);
      // Tries every byte offset, even those inside a character: the lookup in the kept characters
      // must agree with the search in the text itself.
      for (std::size_t at = 0; at <= answer.text.size(); ++at) {
        ASSERT_EQ(characterBefore(answer, at), previousCharacter(answer.text, at)) << at;
      }
    }
  }
}

// The editor changes the answer's text and its characters together,
// whatever keys come.
TEST(Answer, TheEditorKeepsTheCharactersWithTheText) {
  // Bytes are picked from here one at a time, so escape sequences also come broken or mixed with
  // text. The literal is split before the d, which would otherwise be read as part of the hex
  // escape.
  const std::string keys =
      "\x1b[D\x1b[C\x1b[H\x1b[F\x1b[3~\x7f\x1b[2~\x14\x19\x17\x0b\x1b"
      "d\x1bOP\x1bOR\x1bOQ\x1bOS\r";
  std::mt19937 random(5);
  // The editor and the decoder live through all the steps, so each step starts from whatever state
  // the earlier keys left.
  LineEditor editor;
  InputDecoder decoder;
  for (int step = 0; step < 3000; ++step) {
    std::string bytes;
    for (std::size_t i = random() % 6; i > 0; --i) {
      bytes +=
          random() % 2 == 0 ? kAlphabet[random() % kAlphabet.size()] : keys[random() % keys.size()];
    }
    std::vector<InputEvent> events;
    decodeInput(decoder, bytes, events);
    decodeEscapeAlone(decoder, events);
    for (const InputEvent& event : events) {
      // A finished line starts a new answer at once, and the remaining events of the same batch
      // are applied to that one.
      if (applyKey(editor, event) == EditOutcome::line) {
        startNewAnswer(editor, true);
      }
    }
    // The editor holds the text twice. This comparison has to be made separately, because the
    // check after it looks only at the copy kept with the characters and would pass even if the
    // two had drifted apart.
    ASSERT_EQ(editor.characters.text, editor.answer);
    expectAsFoundAfresh(editor.characters);
  }
}

}  // namespace
