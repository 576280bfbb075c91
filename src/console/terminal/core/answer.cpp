// SPDX-License-Identifier: MIT
#include "console/terminal/core/answer.h"

#include <algorithm>

#include "console/terminal/core/characters.h"

namespace {

// A tab's spaces: it takes at most the columns between two tab stops.
constexpr std::string_view kTabSpaces = "        ";
static_assert(kTabSpaces.size() == kTabStop, "a tab takes up to kTabStop columns");

// The character of `text` that starts at `begin`, and how it is shown.
AnswerCharacter characterOf(std::string_view text, std::size_t begin) {
  const Character found = characterAt(text, begin);
  AnswerCharacter character;
  character.begin = begin;
  character.end = found.end;
  const char32_t c = found.code;
  if (!found.decoded) {
    character.shown = Shown::question;
  } else if (c == '\t') {
    character.shown = Shown::tab;
    character.columns = 0;
  } else if (c < 0x20 || c == 0x7f) {
    character.shown = Shown::caret;
    character.columns = 2;
  } else if (isControl(c)) {
    character.shown = Shown::question;
  } else {
    character.columns = characterColumns(found);
    if (character.columns == 0) {
      character.shown = Shown::onSpace;
      character.columns = 1;
    }
  }
  return character;
}

}  // namespace

void setAnswer(Answer& answer, std::string_view text) {
  answer.text.assign(text);
  answer.characters.clear();
  for (std::size_t at = 0; at < answer.text.size(); at = answer.characters.back().end) {
    answer.characters.push_back(characterOf(answer.text, at));
  }
  answer.changedFrom = 0;
}

void replaceInAnswer(Answer& answer, std::size_t from, std::size_t to, std::string_view text) {
  std::vector<AnswerCharacter>& characters = answer.characters;
  // A character reads up to kLookAhead bytes past its end to find where it
  // ends (the continuation bytes of a mark, or of a lead byte, that might
  // follow): those that read into the change are found again.
  constexpr std::size_t kLookAhead = 3;
  const std::size_t first = static_cast<std::size_t>(
      std::lower_bound(characters.begin(), characters.end(), from,
                       [](const AnswerCharacter& character, std::size_t byte) {
                         return character.end + kLookAhead < byte;
                       }) -
      characters.begin());
  // The characters from `kept` on start at `to` or after it: their bytes
  // stay as they are, moved by the change in length.
  std::size_t kept = charactersBefore(answer, to);
  const auto moved = [&](std::size_t at) { return at - to + from + text.size(); };
  answer.text.replace(from, to - from, text);
  // The characters found again go after the old ones, without a vector of
  // their own, and are moved into place at the end.
  const std::size_t count = characters.size();
  std::size_t at = first < count ? characters[first].begin : 0;
  for (;;) {
    while (kept < count && moved(characters[kept].begin) < at) {
      ++kept;
    }
    if (at >= answer.text.size() || (kept < count && moved(characters[kept].begin) == at)) {
      break;
    }
    characters.push_back(characterOf(answer.text, at));
    at = characters.back().end;
  }
  for (std::size_t i = kept; i < count; ++i) {
    characters[i].begin = moved(characters[i].begin);
    characters[i].end = moved(characters[i].end);
  }
  const auto start = characters.begin();
  std::rotate(start + static_cast<std::ptrdiff_t>(kept), start + static_cast<std::ptrdiff_t>(count),
              characters.end());
  characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(first),
                   characters.begin() + static_cast<std::ptrdiff_t>(kept));
  answer.changedFrom = std::min(answer.changedFrom, first);
}

std::size_t charactersBefore(const Answer& answer, std::size_t at) {
  const auto found = std::lower_bound(
      answer.characters.begin(), answer.characters.end(), at,
      [](const AnswerCharacter& character, std::size_t byte) { return character.begin < byte; });
  return static_cast<std::size_t>(found - answer.characters.begin());
}

std::size_t characterBefore(const Answer& answer, std::size_t at) {
  const std::size_t index = charactersBefore(answer, at);
  return index > 0 ? answer.characters[index - 1].begin : 0;
}

std::size_t characterEdge(const Answer& answer, std::size_t at, bool forward) {
  const std::size_t index = charactersBefore(answer, at);
  if (at >= answer.text.size() ||
      (index < answer.characters.size() && answer.characters[index].begin == at)) {
    return at;
  }
  const AnswerCharacter& around = answer.characters[index - 1];
  return forward ? around.end : around.begin;
}

std::string_view shownBytes(std::string_view text, const AnswerCharacter& character, int columns,
                            std::string& room) {
  const std::string_view bytes = bytesOf(text, character);
  switch (character.shown) {
    case Shown::itself:
      break;
    case Shown::onSpace:
      room.assign(1, ' ');
      room.append(bytes);
      return room;
    case Shown::caret:
      room = {'^', static_cast<char>(bytes[0] == 0x7f ? '?' : bytes[0] + 0x40)};
      return room;
    case Shown::question:
      return "?";
    case Shown::tab:
      return kTabSpaces.substr(0, static_cast<std::size_t>(columns));
  }
  return bytes;
}
