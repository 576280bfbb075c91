// SPDX-License-Identifier: MIT
#include "console/terminal/core/replies.h"

#include "console/terminal/core/characters.h"

namespace {

// Both limits count bytes, and a value of exactly that length still passes.
constexpr std::size_t kLongestColour = 64;
constexpr std::size_t kLongestTitle = 120;

using Kind = InputPiece::Kind;

void emit(std::vector<InputEvent>& events, InputKind kind) {
  events.emplace_back().kind = kind;
}

// A CSI reply: any with a private marker, and the cursor's place.
bool csiReply(const InputPiece& piece, std::vector<InputEvent>& events) {
  const std::string_view parameters = piece.bytes;
  NumericParameters place;
  // The four characters from '<' to '?' are the private markers. Such a sequence is taken even
  // where it yields no event, so that it isn't read as a key.
  if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') {
    if (piece.alt) {
      emit(events, InputKind::escape);
    }
    if (parameters[0] == '?' && piece.byte == 'c') {
      emit(events, InputKind::deviceAttributes);
    }
    return true;
  }
  // Checked before anything is appended, so a false return leaves events untouched and the caller
  // can still read the piece as something else.
  if (piece.byte != 'R' || !readNumericParameters(parameters, place) || place.count != 2) {
    return false;
  }
  // The Esc key came before the reply, so its event goes first.
  if (piece.alt) {
    emit(events, InputKind::escape);
  }
  InputEvent& event = events.emplace_back();
  event.kind = InputKind::cursorReport;
  // Kept as the terminal sends them, counted from 1: parameters "12;40" give row 12 and column 40.
  event.row = place.values[0];
  event.column = place.values[1];
  return true;
}

// An OSC string: an OSC 10, 11 or 12 colour, or the window title (OSC l),
// empty where the terminal hides it.
void oscReply(std::string_view content, std::vector<InputEvent>& events) {
  if (!content.empty() && content[0] == 'l') {
    const std::string_view title = content.substr(1);
    // The empty title is let through here because isTitleValue refuses it. A title that fails
    // gives no event.
    if (title.empty() || isTitleValue(title)) {
      InputEvent& event = events.emplace_back();
      event.kind = InputKind::titleReport;
      event.text.assign(title);
    }
    return;
  }
  // More than three bytes means that at least one follows the ';'.
  if (content.size() > 3 && content[0] == '1' && content[1] >= '0' && content[1] <= '2' &&
      content[2] == ';') {
    const std::string_view value = content.substr(3);
    if (isColourValue(value)) {
      InputEvent& event = events.emplace_back();
      event.kind = InputKind::colourReport;
      // The second digit is the enumerator's value, so ReportedColour must keep the order of OSC
      // 10, 11 and 12: "11;#fff" gives value 1 and text "#fff".
      event.colour = static_cast<ReportedColour>(content[1] - '0');
      event.text.assign(value);
    }
  }
}

}  // namespace

bool takeReply(const InputPiece& piece, std::vector<InputEvent>& events) {
  if (piece.kind == Kind::csi) {
    return csiReply(piece, events);
  }
  if (piece.kind != Kind::string) {
    return false;
  }
  // Other control strings are taken too, but without an event.
  if (piece.string == StringKind::osc) {
    oscReply(piece.bytes, events);
  }
  return true;
}

bool isColourValue(std::string_view value) {
  if (value.empty() || value.size() > kLongestColour) {
    return false;
  }
  for (char c : value) {
    // Plain ASCII ranges, so a byte from 0x80 up fails whether char is signed or not.
    const bool colourChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == ':' || c == '/' || c == '#' ||
                            c == '.' || c == ',';
    if (!colourChar) {
      return false;
    }
  }
  return true;
}

bool isTitleValue(std::string_view value) {
  if (value.empty() || value.size() > kLongestTitle) {
    return false;
  }
  // Controls, C1 ones written as characters (U+0080-U+009F) among them,
  // and bytes that are no character make it none.
  for (std::size_t i = 0; i < value.size();) {
    char32_t code = 0;
    const std::size_t length = decodeUtf8(value, i, code);
    // A length of 0 marks bytes that don't decode; returning here also keeps the loop from
    // standing still at i.
    if (length == 0 || isControl(code)) {
      return false;
    }
    i += length;
  }
  return true;
}
