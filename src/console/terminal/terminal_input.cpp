// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_input.h"

namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1a;
constexpr unsigned char kCsi8 = 0x9b;
constexpr unsigned char kSs3 = 0x8f;
constexpr unsigned char kSt8 = 0x9c;
constexpr std::size_t kLongestColour = 64;
constexpr std::size_t kLongestTitle = 120;

using State = InputDecoder::State;

void emit(std::vector<InputEvent>& events, InputKind kind) {
  InputEvent event;
  event.kind = kind;
  events.push_back(std::move(event));
}

void emitText(std::vector<InputEvent>& events, std::string text) {
  InputEvent event;
  event.text = std::move(text);
  events.push_back(std::move(event));
}

void begin(InputDecoder& decoder, State state) {
  decoder.state = state;
  decoder.sequence.clear();
  decoder.length = 0;
  decoder.character.clear();
  decoder.needed = 0;
}

// Longer sequences are still read to their end, but not kept.
void keep(InputDecoder& decoder, unsigned char c) {
  if (decoder.sequence.size() < kLongestString) {
    decoder.sequence += static_cast<char>(c);
  }
  ++decoder.length;
}

void beginString(InputDecoder& decoder, bool osc) {
  begin(decoder, State::string);
  decoder.osc = osc;
}

// The continuation bytes a UTF-8 lead byte announces, 0 for a byte that
// leads nothing.
std::size_t continuationsAfter(unsigned char c) {
  if (c >= 0xc2 && c <= 0xdf) {
    return 1;
  }
  if (c >= 0xe0 && c <= 0xef) {
    return 2;
  }
  if (c >= 0xf0 && c <= 0xf4) {
    return 3;
  }
  return 0;
}

// Whether `c` may continue the character begun in `character`: the second
// byte's range depends on the lead, so that overlong forms, surrogates and
// code points past U+10FFFF are no characters.
bool continues(const std::string& character, unsigned char c) {
  if (c < 0x80 || c > 0xbf) {
    return false;
  }
  if (character.size() != 1) {
    return true;
  }
  switch (static_cast<unsigned char>(character[0])) {
    case 0xe0:
      return c >= 0xa0;
    case 0xed:
      return c <= 0x9f;
    case 0xf0:
      return c >= 0x90;
    case 0xf4:
      return c <= 0x8f;
    default:
      return true;
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The numeric parameters of a CSI sequence; false when they are not plain
// numbers separated by ';' (a private marker, sub-parameters,
// intermediates).
bool numericParameters(const std::string& parameters, int (&values)[2], int& count) {
  count = 0;
  values[0] = values[1] = 0;
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (isDigit(c)) {
      value = value * 10 + (c - '0');
      if (value > 9999) {
        return false;
      }
      any = true;
    } else if (c == ';') {
      if (count < 2) {
        values[count] = value;
      }
      ++count;
      value = 0;
      any = false;
    } else {
      return false;
    }
  }
  if (any || count > 0) {
    if (count < 2) {
      values[count] = value;
    }
    ++count;
  }
  return count <= 2;
}

// A modifier parameter (xterm's 1 + Shift 1, Alt 2, Ctrl 4) with Ctrl or
// Alt in it.
bool moveByWord(int count, const int (&values)[2]) {
  return count == 2 && ((values[1] - 1) & 6) != 0;
}

// A whole CSI sequence: false when `repliesOnly` and it is no reply.
bool decodeCsi(const std::string& sequence, unsigned char final, bool repliesOnly,
               std::vector<InputEvent>& events) {
  if (!sequence.empty() && sequence[0] >= '<' && sequence[0] <= '?') {
    // A private marker: a reply, never a key.
    if (sequence[0] == '?' && final == 'c') {
      emit(events, InputKind::deviceAttributes);
    }
    return true;
  }
  int values[2];
  int count = 0;
  if (!numericParameters(sequence, values, count)) {
    return !repliesOnly;
  }
  if (repliesOnly && !(final == 'R' && count == 2)) {
    return false;
  }
  // Keys without a number, or with 1 and a modifier.
  const bool plain = count == 0 || (values[0] <= 1 && (count == 1 || values[1] >= 1));
  switch (final) {
    case 'A':
    case 'B':
      if (plain) {
        emit(events, final == 'A' ? InputKind::up : InputKind::down);
      }
      return true;
    case 'C':
    case 'D':
      if (plain) {
        const bool word = moveByWord(count, values);
        emit(events, final == 'C' ? (word ? InputKind::wordRight : InputKind::right)
                                  : (word ? InputKind::wordLeft : InputKind::left));
      }
      return true;
    case 'H':
    case 'F':
      if (plain) {
        emit(events, final == 'H' ? InputKind::home : InputKind::end);
      }
      return true;
    case 'R':
      // The cursor's place, when asked; Ctrl+F3 has the same form.
      if (count == 2) {
        InputEvent event;
        event.kind = InputKind::cursorReport;
        event.which = values[0];
        event.column = values[1];
        events.push_back(std::move(event));
      }
      return true;
    case '~':
      if (count == 0) {
        return true;
      }
      switch (values[0]) {
        case 1:
        case 7:
          emit(events, InputKind::home);
          return true;
        case 4:
        case 8:
          emit(events, InputKind::end);
          return true;
        case 2:
          emit(events, InputKind::insert);
          return true;
        case 3:
          emit(events, InputKind::deleteKey);
          return true;
        default:
          return true;
      }
    default:
      return true;
  }
}

void decodeSs3(unsigned char c, std::vector<InputEvent>& events) {
  struct Key {
    unsigned char final;
    InputKind kind;
  };
  static constexpr Key kKeys[] = {
      {'A', InputKind::up},        {'B', InputKind::down},     {'C', InputKind::right},
      {'D', InputKind::left},      {'H', InputKind::home},     {'F', InputKind::end},
      {'c', InputKind::wordRight}, {'d', InputKind::wordLeft}, {'M', InputKind::enter}};
  for (const Key& key : kKeys) {
    if (key.final == c) {
      emit(events, key.kind);
      return;
    }
  }
}

// A string ended by its terminator: an OSC 10, 11 or 12 colour is
// reported, or the window title (OSC l).
void endString(InputDecoder& decoder, std::vector<InputEvent>& events) {
  const std::string& content = decoder.sequence;
  if (decoder.osc && decoder.length == content.size() && !content.empty() && content[0] == 'l') {
    const std::string title = content.substr(1);
    if (isTitleValue(title)) {
      InputEvent event;
      event.kind = InputKind::titleReport;
      event.text = title;
      events.push_back(std::move(event));
    }
    begin(decoder, State::ground);
    return;
  }
  if (decoder.osc && decoder.length == content.size() && content.size() > 3 && content[0] == '1' &&
      content[1] >= '0' && content[1] <= '2' && content[2] == ';') {
    const std::string value = content.substr(3);
    if (isColourValue(value)) {
      InputEvent event;
      event.kind = InputKind::colourReport;
      event.which = 10 + (content[1] - '0');
      event.text = value;
      events.push_back(std::move(event));
    }
  }
  begin(decoder, State::ground);
}

// A byte that starts a sequence of its own, by its 7-bit or 8-bit form;
// false for any other. No reply is an SS3: 0x8F starts nothing.
bool startsSequence(InputDecoder& decoder, unsigned char c, bool eightBit) {
  switch (eightBit ? c : c + 0x40) {
    case kCsi8:
      begin(decoder, State::csi);
      break;
    case kSs3:
      if (eightBit) {
        return false;
      }
      begin(decoder, State::ss3);
      break;
    case 0x9d:
      beginString(decoder, true);
      break;
    case 0x90:
    case 0x98:
    case 0x9e:
    case 0x9f:
      beginString(decoder, false);
      break;
    default:
      return false;
  }
  decoder.introducer = c;
  decoder.eightBit = eightBit;
  return true;
}

void decodeGround(InputDecoder& decoder, unsigned char c, std::vector<InputEvent>& events);

// Esc, then a key of its own (Alt+key).
void altKey(InputDecoder& decoder, unsigned char c, std::vector<InputEvent>& events) {
  emit(events, InputKind::escape);
  begin(decoder, State::ground);
  decodeGround(decoder, c, events);
}

// A sequence cut short. One begun by ESC is dropped; one begun by an 8-bit
// control is no reply: its bytes are typed text, as on a pipe, unless it
// grew longer than any reply.
void cutSequence(InputDecoder& decoder, std::vector<InputEvent>& events) {
  const bool typed = decoder.eightBit && decoder.length == decoder.sequence.size();
  const unsigned char introducer = decoder.introducer;
  const std::string bytes = typed ? decoder.sequence : std::string();
  begin(decoder, State::ground);
  if (!typed) {
    return;
  }
  emitText(events, std::string(1, static_cast<char>(introducer)));
  for (char byte : bytes) {
    decodeGround(decoder, static_cast<unsigned char>(byte), events);
  }
}

// A UTF-8 character cut short: its bytes so far are text of their own,
// each one.
void dropCharacter(InputDecoder& decoder, std::vector<InputEvent>& events) {
  for (char byte : decoder.character) {
    emitText(events, std::string(1, byte));
  }
  decoder.character.clear();
  decoder.needed = 0;
}

void decodeString(InputDecoder& decoder, unsigned char c, std::vector<InputEvent>& events) {
  if (decoder.needed > 0) {
    if (continues(decoder.character, c)) {
      decoder.character += static_cast<char>(c);
      keep(decoder, c);
      if (--decoder.needed == 0) {
        decoder.character.clear();
      }
      return;
    }
    decoder.character.clear();
    decoder.needed = 0;
  }
  if (c == kEscape) {
    decoder.state = State::stringEscape;
    return;
  }
  if (c == kSt8 || (c == kBell && decoder.osc)) {
    endString(decoder, events);
    return;
  }
  if ((c == kCancel || c == kSubstitute) && !decoder.eightBit) {
    begin(decoder, State::ground);
    return;
  }
  // No reply holds a line end, and no C1 control but ST belongs in a
  // string: the string was cut off, and the byte is decoded anew. A string
  // too long for any reply goes on to its end, kept no longer.
  if (c == '\r' || c == '\n' || (c >= 0x80 && c <= 0x9f) || c == kCancel || c == kSubstitute) {
    cutSequence(decoder, events);
    decodeGround(decoder, c, events);
    return;
  }
  if (const std::size_t count = continuationsAfter(c)) {
    decoder.character.assign(1, static_cast<char>(c));
    decoder.needed = count;
  }
  keep(decoder, c);
}

void decodeGround(InputDecoder& decoder, unsigned char c, std::vector<InputEvent>& events) {
  if (decoder.needed > 0) {
    if (continues(decoder.character, c)) {
      decoder.character += static_cast<char>(c);
      if (--decoder.needed == 0) {
        emitText(events, std::move(decoder.character));
        decoder.character.clear();
      }
      return;
    }
    dropCharacter(decoder, events);
  }
  if (decoder.literalNext) {
    decoder.literalNext = false;
    if (c < 0x80) {
      emitText(events, std::string(1, static_cast<char>(c)));
      return;
    }
  }
  if (c < 0x80) {
    const EditingChars& chars = decoder.chars;
    if (c != 0) {
      if (c == chars.erase) {
        emit(events, InputKind::backspace);
        return;
      }
      if (c == chars.kill) {
        emit(events, InputKind::killLine);
        return;
      }
      if (c == chars.wordErase) {
        emit(events, InputKind::eraseWord);
        return;
      }
      if (c == chars.endOfFile) {
        emit(events, InputKind::endOfFile);
        return;
      }
      if (c == chars.literalNext) {
        decoder.literalNext = true;
        return;
      }
    }
    switch (c) {
      case 0x7f:
      case 0x08:
        emit(events, InputKind::backspace);
        return;
      case '\r':
      case '\n':
        emit(events, InputKind::enter);
        return;
      case kEscape:
        begin(decoder, State::escape);
        return;
      default:
        emitText(events, std::string(1, static_cast<char>(c)));
        return;
    }
  }
  if (const std::size_t count = continuationsAfter(c)) {
    decoder.character.assign(1, static_cast<char>(c));
    decoder.needed = count;
    return;
  }
  if (c <= 0x9f && startsSequence(decoder, c, true)) {
    // Perhaps a reply in its 8-bit form.
    return;
  }
  // A byte that is no part of a UTF-8 character.
  emitText(events, std::string(1, static_cast<char>(c)));
}

// A byte outside a sequence's grammar: the sequence is cut, and the byte
// decoded anew, unless it is the CAN or SUB that aborts one begun by ESC.
void dropSequence(InputDecoder& decoder, unsigned char c, std::vector<InputEvent>& events) {
  const bool aborts = (c == kCancel || c == kSubstitute) && !decoder.eightBit;
  cutSequence(decoder, events);
  if (!aborts) {
    decodeGround(decoder, c, events);
  }
}

void decodeByte(InputDecoder& decoder, unsigned char c, std::vector<InputEvent>& events) {
  switch (decoder.state) {
    case State::ground:
      decodeGround(decoder, c, events);
      return;
    case State::escape:
      if (c == kEscape) {
        emit(events, InputKind::escape);
        return;
      }
      if (c == '\\' || c == kCancel || c == kSubstitute) {
        // A terminator alone, or an aborted sequence.
        begin(decoder, State::ground);
        return;
      }
      if (c >= 0x40 && c <= 0x5f && startsSequence(decoder, c, false)) {
        return;
      }
      altKey(decoder, c, events);
      return;
    case State::csi:
      if (c >= 0x20 && c <= 0x3f) {
        keep(decoder, c);
        return;
      }
      if (c >= 0x40 && c <= 0x7e) {
        if (decoder.length == decoder.sequence.size() &&
            !decodeCsi(decoder.sequence, c, decoder.eightBit, events)) {
          // An 8-bit form of a key: no terminal sends one unasked.
          cutSequence(decoder, events);
          decodeGround(decoder, c, events);
          return;
        }
        begin(decoder, State::ground);
        return;
      }
      dropSequence(decoder, c, events);
      return;
    case State::ss3:
      if (c >= 0x20 && c <= 0x7e) {
        decodeSs3(c, events);
        begin(decoder, State::ground);
        return;
      }
      dropSequence(decoder, c, events);
      return;
    case State::string:
      decodeString(decoder, c, events);
      return;
    case State::stringEscape:
      if (c == '\\') {
        endString(decoder, events);
        return;
      }
      // ESC starts a new sequence: the string was cut off.
      cutSequence(decoder, events);
      begin(decoder, State::escape);
      decodeByte(decoder, c, events);
      return;
  }
}

}  // namespace

void decodeInput(InputDecoder& decoder, std::string_view bytes, std::vector<InputEvent>& events) {
  for (char byte : bytes) {
    decodeByte(decoder, static_cast<unsigned char>(byte), events);
  }
}

bool awaitsEscapeEnd(const InputDecoder& decoder) {
  return decoder.state == State::escape || decoder.state == State::string ||
         decoder.state == State::stringEscape || (decoder.state == State::csi && decoder.eightBit);
}

void decodeEscapeAlone(InputDecoder& decoder, std::vector<InputEvent>& events) {
  switch (decoder.state) {
    case State::escape:
      emit(events, InputKind::escape);
      begin(decoder, State::ground);
      return;
    case State::string:
      if (!decoder.eightBit && decoder.length == 0) {
        altKey(decoder, decoder.introducer, events);
        return;
      }
      cutSequence(decoder, events);
      return;
    case State::stringEscape:
      // The string stopped; the ESC after it is a key of its own.
      cutSequence(decoder, events);
      emit(events, InputKind::escape);
      return;
    case State::csi:
      if (decoder.eightBit) {
        cutSequence(decoder, events);
      }
      return;
    case State::ground:
    case State::ss3:
      return;
  }
}

bool isColourValue(std::string_view value) {
  if (value.empty() || value.size() > kLongestColour) {
    return false;
  }
  for (char c : value) {
    const bool colourChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
                            c == ':' || c == '/' || c == '#' || c == '.' || c == ',';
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
  for (std::size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7f) {
        return false;
      }
      ++i;
      continue;
    }
    const std::size_t count = continuationsAfter(c);
    if (count == 0 || i + count >= value.size()) {
      return false;
    }
    std::string character(1, static_cast<char>(c));
    for (std::size_t j = 1; j <= count; ++j) {
      const auto next = static_cast<unsigned char>(value[i + j]);
      if (!continues(character, next)) {
        return false;
      }
      character += static_cast<char>(next);
    }
    // A C1 control written as a character: U+0080-U+009F.
    if (c == 0xc2 && static_cast<unsigned char>(character[1]) < 0xa0) {
      return false;
    }
    i += count + 1;
  }
  return true;
}
