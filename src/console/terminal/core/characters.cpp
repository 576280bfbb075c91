// SPDX-License-Identifier: MIT
#include "console/terminal/core/characters.h"

#include <algorithm>

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Double-width code points: the East Asian wide and fullwidth blocks, and
// the emoji blocks.
constexpr Range kWide[] = {
    {0x1100, 0x115f},   {0x231a, 0x231b},   {0x2329, 0x232a},   {0x23e9, 0x23ec},
    {0x23f0, 0x23f0},   {0x23f3, 0x23f3},   {0x25fd, 0x25fe},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267f, 0x267f},   {0x2693, 0x2693},   {0x26a1, 0x26a1},
    {0x26aa, 0x26ab},   {0x26bd, 0x26be},   {0x26c4, 0x26c5},   {0x26ce, 0x26ce},
    {0x26d4, 0x26d4},   {0x26ea, 0x26ea},   {0x26f2, 0x26f3},   {0x26f5, 0x26f5},
    {0x26fa, 0x26fa},   {0x26fd, 0x26fd},   {0x2705, 0x2705},   {0x270a, 0x270b},
    {0x2728, 0x2728},   {0x274c, 0x274c},   {0x274e, 0x274e},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27b0, 0x27b0},   {0x27bf, 0x27bf},
    {0x2b1b, 0x2b1c},   {0x2b50, 0x2b50},   {0x2b55, 0x2b55},   {0x2e80, 0x303e},
    {0x3041, 0x33ff},   {0x3400, 0x4dbf},   {0x4e00, 0x9fff},   {0xa000, 0xa4cf},
    {0xa960, 0xa97f},   {0xac00, 0xd7a3},   {0xf900, 0xfaff},   {0xfe10, 0xfe19},
    {0xfe30, 0xfe6f},   {0xff00, 0xff60},   {0xffe0, 0xffe6},   {0x16fe0, 0x16fe4},
    {0x17000, 0x18aff}, {0x1b000, 0x1b2ff}, {0x1f004, 0x1f004}, {0x1f0cf, 0x1f0cf},
    {0x1f18e, 0x1f18e}, {0x1f191, 0x1f19a}, {0x1f200, 0x1f251}, {0x1f300, 0x1f64f},
    {0x1f680, 0x1f6ff}, {0x1f7e0, 0x1f7eb}, {0x1f900, 0x1f9ff}, {0x1fa70, 0x1faff},
    {0x20000, 0x2fffd}, {0x30000, 0x3fffd},
};

// Zero-width code points: combining marks, joiners and variation
// selectors.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd},   {0x05bf, 0x05bf},   {0x05c1, 0x05c2},
    {0x05c4, 0x05c5}, {0x05c7, 0x05c7}, {0x0610, 0x061a},   {0x064b, 0x065f},   {0x0670, 0x0670},
    {0x06d6, 0x06dc}, {0x06df, 0x06e4}, {0x0e31, 0x0e31},   {0x0e34, 0x0e3a},   {0x0e47, 0x0e4e},
    {0x1160, 0x11ff}, {0x1ab0, 0x1aff}, {0x1dc0, 0x1dff},   {0x200b, 0x200f},   {0x2028, 0x202e},
    {0x2060, 0x2064}, {0x20d0, 0x20ff}, {0x302a, 0x302f},   {0x3099, 0x309a},   {0xfe00, 0xfe0f},
    {0xfe20, 0xfe2f}, {0xfeff, 0xfeff}, {0x1f3fb, 0x1f3ff}, {0xe0000, 0xe0fff},
};

template <std::size_t N>
bool within(const Range (&ranges)[N], char32_t c) {
  const Range* range = std::upper_bound(
      ranges, ranges + N, c, [](char32_t value, const Range& r) { return value < r.first; });
  return range != ranges && c <= (range - 1)->last;
}

// A zero-width code point that joins the character before it.
bool joinsBefore(char32_t c) {
  return !isControl(c) && codePointWidth(c) == 0;
}

}  // namespace

std::size_t utf8Continuations(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) {
    return 1;
  }
  if (lead >= 0xe0 && lead <= 0xef) {
    return 2;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    return 3;
  }
  return 0;
}

bool utf8SecondByte(unsigned char lead, unsigned char next) {
  if (!isContinuationByte(next)) {
    return false;
  }
  switch (lead) {
    case 0xe0:
      return next >= 0xa0;
    case 0xed:
      return next <= 0x9f;
    case 0xf0:
      return next >= 0x90;
    case 0xf4:
      return next <= 0x8f;
    default:
      return true;
  }
}

std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  const std::size_t continuations = utf8Continuations(lead);
  if (continuations == 0 || at + continuations >= text.size() ||
      !utf8SecondByte(lead, static_cast<unsigned char>(text[at + 1]))) {
    return 0;
  }
  c = lead & (0x3f >> continuations);
  for (std::size_t i = 1; i <= continuations; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (!isContinuationByte(next)) {
      return 0;
    }
    c = (c << 6) | (next & 0x3f);
  }
  return continuations + 1;
}

int codePointWidth(char32_t c) {
  if (c < kZeroWidth[0].first) {
    return 1;
  }
  if (within(kZeroWidth, c)) {
    return 0;
  }
  return within(kWide, c) ? 2 : 1;
}

Character characterAt(std::string_view text, std::size_t at) {
  Character character;
  const std::size_t length = decodeUtf8(text, at, character.code);
  if (length == 0) {
    character.end = at + 1;
    return character;
  }
  character.decoded = true;
  character.end = at + length;
  if (isControl(character.code)) {
    return character;
  }
  // Zero-width characters belong to the one before them.
  char32_t mark = 0;
  while (character.end < text.size() && static_cast<unsigned char>(text[character.end]) >= 0x80) {
    const std::size_t markLength = decodeUtf8(text, character.end, mark);
    if (markLength == 0 || !joinsBefore(mark)) {
      break;
    }
    character.end += markLength;
  }
  return character;
}

std::size_t nextCharacter(std::string_view text, std::size_t at) {
  return at >= text.size() ? text.size() : characterAt(text, at).end;
}

std::size_t previousCharacter(std::string_view text, std::size_t at) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < at && i < text.size(); i = nextCharacter(text, i)) {
    start = i;
  }
  return start;
}
