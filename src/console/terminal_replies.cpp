// SPDX-License-Identifier: MIT
#include "console/terminal_replies.h"

namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\a';
constexpr std::size_t kLongestColour = 64;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isColourChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == ':' || c == '/' ||
         c == '#' || c == '.' || c == ',';
}

// The length of a device attributes reply, ESC [ ? digits and ';' then c,
// starting at `at`; 0 if there is none there.
std::size_t deviceAttributesAt(std::string_view bytes, std::size_t at) {
  // Near the end of `bytes`, compare sees fewer than three bytes and finds them unequal, so a
  // cut-off start gives 0; `at` must not exceed the size, or compare throws.
  if (bytes.compare(at, 3, "\x1b[?") != 0) {
    return 0;
  }
  for (std::size_t i = at + 3; i < bytes.size(); ++i) {
    if (bytes[i] == 'c') {
      // With `at` 0, ESC [ ? 1 ; 2 c has its c at index 6, so the length is 7.
      return i + 1 - at;
    }
    if (!isDigit(bytes[i]) && bytes[i] != ';') {
      return 0;
    }
  }
  return 0;
}

struct ColourReply {
  std::size_t length = 0;  // 0: no colour reply here
  int which = 0;           // 10 or 11
  // A view into the caller's bytes, valid only as long as they are.
  std::string_view value;
};

// ESC ] 10 ; value or ESC ] 11 ; value, ended by BEL or by ESC backslash.
ColourReply colourReplyAt(std::string_view bytes, std::size_t at) {
  ColourReply reply;
  if (bytes.compare(at, 5, "\x1b]10;") == 0) {
    reply.which = 10;
  } else if (bytes.compare(at, 5, "\x1b]11;") == 0) {
    reply.which = 11;
  } else {
    return reply;
  }
  const std::size_t start = at + 5;
  for (std::size_t i = start; i < bytes.size(); ++i) {
    if (bytes[i] == kBell) {
      reply.value = bytes.substr(start, i - start);
      // For ESC ] 11 ; #000 BEL at 0, `start` is 5 and BEL is at 9: a value of 4 bytes, a length
      // of 10.
      reply.length = i + 1 - at;
      return reply;
    }
    if (bytes[i] == kEscape) {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\\') {
        reply.value = bytes.substr(start, i - start);
        reply.length = i + 2 - at;
      }
      // An escape without its backslash leaves `length` 0, so the caller ignores `which`, though
      // it is set.
      return reply;
    }
  }
  return reply;
}

bool isColourValue(std::string_view value) {
  if (value.empty() || value.size() > kLongestColour) {
    return false;
  }
  for (char c : value) {
    if (!isColourChar(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool holdsDeviceAttributes(std::string_view bytes) {
  // A reply may follow typed bytes or other escapes, so every escape is tried.
  for (std::size_t at = bytes.find(kEscape); at != std::string_view::npos;
       at = bytes.find(kEscape, at + 1)) {
    if (deviceAttributesAt(bytes, at) != 0) {
      return true;
    }
  }
  return false;
}

TerminalReplies parseTerminalReplies(std::string_view bytes) {
  TerminalReplies replies;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == kEscape) {
      if (const std::size_t length = deviceAttributesAt(bytes, at)) {
        replies.deviceAttributes = true;
        at += length;
        continue;
      }
      const ColourReply colour = colourReplyAt(bytes, at);
      if (colour.length != 0) {
        if (isColourValue(colour.value)) {
          (colour.which == 10 ? replies.foreground : replies.background) = colour.value;
        }
        // Skipped even when its value was refused, so a malformed colour never ends up in
        // `typedAhead`.
        at += colour.length;
        continue;
      }
    }
    // An escape that starts no whole reply, such as an arrow key's, is kept as typed, one byte a
    // round.
    replies.typedAhead += bytes[at];
    ++at;
  }
  return replies;
}
