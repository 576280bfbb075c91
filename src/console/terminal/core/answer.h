// SPDX-License-Identifier: MIT
// The answer being typed as characters: its text, and for each character
// its bytes, how it is shown and the columns it takes. They are found when
// an edit makes the character and kept until an edit changes it, so that
// the view draws the answer without decoding or measuring it again. Only
// what does not depend on where a character falls is kept: a tab's
// columns are the view's to count.
//
// Characters are as characters.h has them. Double-width characters take
// two columns, control characters show as ^X, tabs as spaces up to the
// next tab stop, bytes that are no character as '?', and zero-width marks
// with nothing before them to combine with on a space.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Shown : unsigned char {
  itself,    // its bytes
  onSpace,   // a space, then its bytes: marks with nothing to combine with
  caret,     // ^ and a letter: C0 controls and DEL
  question,  // '?': bytes that are no character, and C1 controls, which
             // written as they are would act as controls
  tab,       // spaces up to the next tab stop
};

struct AnswerCharacter {
  std::size_t begin = 0;  // its bytes in the text
  std::size_t end = 0;
  Shown shown = Shown::itself;
  int columns = 1;  // the columns it takes; a tab's depend on its place: 0
};

struct Answer {
  std::string text;
  std::vector<AnswerCharacter> characters;  // the first first
  // The first character that may differ from what the view last drew of
  // this answer: each edit lowers it to the first character it found
  // again, and the view raises it to the characters' count as it draws.
  std::size_t changedFrom = 0;
};

// The answer is `text`, as a whole: all of it changed.
void setAnswer(Answer& answer, std::string_view text);

// The text's bytes from `from` to `to` are replaced by `text`. The
// characters around the change are found again, from the first that may
// take in what follows it (a letter a mark, a lead byte a continuation
// byte) to the first that starts where one started before; the others are
// kept, moved.
void replaceInAnswer(Answer& answer, std::size_t from, std::size_t to, std::string_view text);

// How many characters start before byte `at`: the index of the one that
// starts there, where one does.
std::size_t charactersBefore(const Answer& answer, std::size_t at);

// Where the character before byte `at` starts; 0 at the start.
std::size_t characterBefore(const Answer& answer, std::size_t at);

// Byte `at` where a character starts there (or at the text's end), or
// else where the character it falls inside ends (`forward`) or starts.
std::size_t characterEdge(const Answer& answer, std::size_t at, bool forward);

// A character's bytes in `text`, the text of the answer it is of.
inline std::string_view bytesOf(std::string_view text, const AnswerCharacter& character) {
  return std::string_view(text.data() + character.begin, character.end - character.begin);
}

// The bytes written for `character` of `text`, taking `columns` where it
// falls (which only a tab needs); `room` holds them where the text does
// not.
std::string_view shownBytes(std::string_view text, const AnswerCharacter& character, int columns,
                            std::string& room);
