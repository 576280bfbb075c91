// SPDX-License-Identifier: MIT
#include "console/terminal/core/input_grammar.h"

#include "console/terminal/core/characters.h"

namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1a;
constexpr unsigned char kCsi8 = 0x9b;
constexpr unsigned char kSs3 = 0x8f;
constexpr unsigned char kSt8 = 0x9c;

using State = InputReader::State;
using Kind = InputPiece::Kind;

bool hand(const PieceTaker& taker, const InputPiece& piece) {
  return taker.take(taker.context, piece);
}

void handCharacter(const PieceTaker& taker, std::string_view bytes) {
  InputPiece piece;
  piece.kind = Kind::character;
  piece.bytes = bytes;
  hand(taker, piece);
}

void handByte(const PieceTaker& taker, unsigned char c) {
  const char byte = static_cast<char>(c);
  handCharacter(taker, std::string_view(&byte, 1));
}

bool handControl(const PieceTaker& taker, Kind kind, unsigned char c) {
  InputPiece piece;
  piece.kind = kind;
  piece.byte = c;
  return hand(taker, piece);
}

void handEscape(const PieceTaker& taker) {
  InputPiece piece;
  piece.kind = Kind::escape;
  hand(taker, piece);
}

// The sequence read so far, whole: not longer than it is kept.
bool whole(const InputReader& reader) {
  return reader.length == reader.sequence.size();
}

bool handSequence(const InputReader& reader, Kind kind, std::string_view bytes, unsigned char final,
                  const PieceTaker& taker) {
  InputPiece piece;
  piece.kind = kind;
  piece.bytes = bytes;
  piece.byte = final;
  piece.string = reader.string;
  piece.alt = reader.alt;
  piece.eightBit = reader.eightBit;
  return hand(taker, piece);
}

void begin(InputReader& reader, State state) {
  reader.state = state;
  reader.sequence.clear();
  reader.length = 0;
  reader.character.clear();
  reader.needed = 0;
}

// Longer sequences are still read to their end, but not kept.
void keep(InputReader& reader, unsigned char c) {
  if (reader.sequence.size() < kLongestString) {
    reader.sequence += static_cast<char>(c);
  }
  ++reader.length;
}

void beginString(InputReader& reader, StringKind kind) {
  begin(reader, State::string);
  reader.string = kind;
}

// Whether `c` may continue the character begun in `character`.
bool continues(const std::string& character, unsigned char c) {
  return character.size() == 1 ? utf8SecondByte(static_cast<unsigned char>(character[0]), c)
                               : isContinuationByte(c);
}

// A byte that starts a sequence of its own, by its 7-bit or 8-bit form;
// false for any other. No reply is an SS3: 0x8F starts nothing.
bool startsSequence(InputReader& reader, unsigned char c, bool eightBit) {
  switch (eightBit ? c : c + 0x40) {
    case kCsi8:
      begin(reader, State::csi);
      break;
    case kSs3:
      if (eightBit) {
        return false;
      }
      begin(reader, State::ss3);
      break;
    case 0x9d:
      beginString(reader, StringKind::osc);
      break;
    case 0x90:
      beginString(reader, StringKind::dcs);
      break;
    case 0x98:
      beginString(reader, StringKind::sos);
      break;
    case 0x9e:
      beginString(reader, StringKind::pm);
      break;
    case 0x9f:
      beginString(reader, StringKind::apc);
      break;
    default:
      return false;
  }
  reader.introducer = c;
  reader.eightBit = eightBit;
  return true;
}

void readGround(InputReader& reader, unsigned char c, const PieceTaker& taker);

// A sequence cut short. One begun by ESC is dropped; one begun by an 8-bit
// control is no reply: its bytes are typed text, as on a pipe, unless it
// grew longer than any reply.
void cutSequence(InputReader& reader, const PieceTaker& taker) {
  const bool typed = reader.eightBit && whole(reader);
  const unsigned char introducer = reader.introducer;
  const std::string bytes = typed ? reader.sequence : std::string();
  begin(reader, State::ground);
  reader.alt = false;
  if (!typed) {
    return;
  }
  handByte(taker, introducer);
  for (char byte : bytes) {
    readGround(reader, static_cast<unsigned char>(byte), taker);
  }
}

void endSequence(InputReader& reader) {
  begin(reader, State::ground);
  reader.alt = false;
}

// A byte outside a sequence's grammar: the sequence is cut, and the byte
// read anew, unless it is the CAN or SUB that aborts one begun by ESC.
void dropSequence(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  const bool aborts = (c == kCancel || c == kSubstitute) && !reader.eightBit;
  cutSequence(reader, taker);
  if (!aborts) {
    readGround(reader, c, taker);
  }
}

// A UTF-8 character cut short: its bytes so far are text of their own,
// each one.
void dropCharacter(InputReader& reader, const PieceTaker& taker) {
  for (char byte : reader.character) {
    handByte(taker, static_cast<unsigned char>(byte));
  }
  reader.character.clear();
  reader.needed = 0;
}

// ESC, then a byte that starts no sequence: a key typed with Alt, or else
// Esc, then that byte.
void readAltKey(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  begin(reader, State::ground);
  if (!handControl(taker, Kind::escaped, c)) {
    handEscape(taker);
    readGround(reader, c, taker);
  }
}

// A byte of 7-bit ASCII outside any sequence: the terminal's own editing
// characters come first, whatever they are.
void readAscii(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  const EditingChars& chars = reader.chars;
  if (c != 0) {
    if (c == chars.erase || c == chars.kill || c == chars.wordErase || c == chars.endOfFile) {
      handControl(taker, Kind::own, c);
      return;
    }
    if (c == chars.literalNext) {
      reader.literalNext = true;
      return;
    }
  }
  if (c == kEscape) {
    begin(reader, State::escape);
    return;
  }
  if (c >= 0x20 && c != 0x7f) {
    handByte(taker, c);
    return;
  }
  handControl(taker, Kind::control, c);
}

void readGround(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  if (reader.needed > 0) {
    if (continues(reader.character, c)) {
      reader.character += static_cast<char>(c);
      if (--reader.needed == 0) {
        handCharacter(taker, reader.character);
        reader.character.clear();
      }
      return;
    }
    dropCharacter(reader, taker);
  }
  if (reader.literalNext) {
    reader.literalNext = false;
    if (c < 0x80) {
      handByte(taker, c);
      return;
    }
  }
  if (c < 0x80) {
    readAscii(reader, c, taker);
    return;
  }
  if (const std::size_t count = utf8Continuations(c)) {
    reader.character.assign(1, static_cast<char>(c));
    reader.needed = count;
    return;
  }
  if (c <= 0x9f && startsSequence(reader, c, true)) {
    // Perhaps a reply in its 8-bit form.
    return;
  }
  // A byte that is no part of a UTF-8 character.
  handByte(taker, c);
}

void readEscape(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  if (c == kEscape) {
    // ESC ESC: Esc, or Alt with a key that sends a sequence (rxvt).
    if (reader.alt) {
      handEscape(taker);
    }
    reader.alt = true;
    return;
  }
  const bool alt = reader.alt;
  reader.alt = false;
  if (c == '\\' || c == kCancel || c == kSubstitute) {
    // A terminator alone, or an aborted sequence.
    begin(reader, State::ground);
    if (alt) {
      handEscape(taker);
    }
    return;
  }
  if (c >= 0x40 && c <= 0x5f && startsSequence(reader, c, false)) {
    reader.alt = alt;
    return;
  }
  if (alt) {
    handEscape(taker);
  }
  readAltKey(reader, c, taker);
}

// CSI and a number so far, nothing else: rxvt ends a key with Shift by
// '$', which is no final byte.
bool rxvtShifted(const InputReader& reader) {
  const std::string& sequence = reader.sequence;
  return !sequence.empty() && whole(reader) &&
         sequence.find_first_not_of("0123456789") == std::string::npos;
}

void readCsi(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  if (c == '[' && reader.length == 0) {
    begin(reader, State::linuxFunction);
    return;
  }
  if ((c >= 0x40 && c <= 0x7e) || (c == '$' && rxvtShifted(reader))) {
    if (whole(reader) && !handSequence(reader, Kind::csi, reader.sequence, c, taker) &&
        reader.eightBit) {
      // An 8-bit form of a key: no terminal sends one unasked.
      cutSequence(reader, taker);
      readGround(reader, c, taker);
      return;
    }
    endSequence(reader);
    return;
  }
  if (c >= 0x20 && c <= 0x3f) {
    keep(reader, c);
    return;
  }
  dropSequence(reader, c, taker);
}

void readSs3(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  if (c >= 0x30 && c <= 0x3f) {
    keep(reader, c);
    return;
  }
  if (c >= 0x20 && c <= 0x7e) {
    if (whole(reader)) {
      handSequence(reader, Kind::ss3, reader.sequence, c, taker);
    }
    endSequence(reader);
    return;
  }
  dropSequence(reader, c, taker);
}

// CSI [ and one byte: handed on as a CSI whose parameters are "[".
void readLinuxFunction(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  if (c >= 0x20 && c <= 0x7e) {
    handSequence(reader, Kind::csi, "[", c, taker);
    endSequence(reader);
    return;
  }
  dropSequence(reader, c, taker);
}

// A string ended by its terminator.
void endString(InputReader& reader, const PieceTaker& taker) {
  if (whole(reader)) {
    handSequence(reader, Kind::string, reader.sequence, 0, taker);
  }
  begin(reader, State::ground);
}

void readString(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  if (reader.needed > 0) {
    if (continues(reader.character, c)) {
      reader.character += static_cast<char>(c);
      keep(reader, c);
      if (--reader.needed == 0) {
        reader.character.clear();
      }
      return;
    }
    reader.character.clear();
    reader.needed = 0;
  }
  if (c == kEscape) {
    reader.state = State::stringEscape;
    return;
  }
  // A string ends with ST (ESC \ or 0x9C), or BEL for OSC. Begun by ESC,
  // any other C1 byte is its content (a title set in Windows-1252, a
  // hostile colour), so that none of it is ever taken for a key; begun by
  // an 8-bit control, another C1 control cuts it off.
  if (c == kSt8 || (c == kBell && reader.string == StringKind::osc)) {
    endString(reader, taker);
    return;
  }
  if ((c == kCancel || c == kSubstitute) && !reader.eightBit) {
    begin(reader, State::ground);
    return;
  }
  // No reply holds a line end: the string was cut off, and the byte is
  // read anew.
  const bool control = c >= 0x80 && c <= 0x9f;
  if (c == '\r' || c == '\n' || (control && reader.eightBit) || c == kCancel || c == kSubstitute) {
    cutSequence(reader, taker);
    readGround(reader, c, taker);
    return;
  }
  if (const std::size_t count = utf8Continuations(c)) {
    reader.character.assign(1, static_cast<char>(c));
    reader.needed = count;
  }
  keep(reader, c);
}

void readStringEscape(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  if (c == '\\') {
    endString(reader, taker);
    return;
  }
  // ESC starts a new sequence: the string was cut off.
  cutSequence(reader, taker);
  begin(reader, State::escape);
  readEscape(reader, c, taker);
}

void readByte(InputReader& reader, unsigned char c, const PieceTaker& taker) {
  switch (reader.state) {
    case State::ground:
      readGround(reader, c, taker);
      return;
    case State::escape:
      readEscape(reader, c, taker);
      return;
    case State::csi:
      readCsi(reader, c, taker);
      return;
    case State::ss3:
      readSs3(reader, c, taker);
      return;
    case State::linuxFunction:
      readLinuxFunction(reader, c, taker);
      return;
    case State::string:
      readString(reader, c, taker);
      return;
    case State::stringEscape:
      readStringEscape(reader, c, taker);
      return;
  }
}

}  // namespace

void readInput(InputReader& reader, std::string_view bytes, const PieceTaker& taker) {
  for (char byte : bytes) {
    readByte(reader, static_cast<unsigned char>(byte), taker);
  }
}

bool awaitsPause(const InputReader& reader) {
  return reader.state == State::escape || reader.state == State::string ||
         reader.state == State::stringEscape || (reader.state == State::csi && reader.eightBit);
}

void readPause(InputReader& reader, const PieceTaker& taker) {
  switch (reader.state) {
    case State::escape:
      handEscape(taker);
      if (reader.alt) {
        handEscape(taker);
      }
      endSequence(reader);
      return;
    case State::string:
      if (!reader.eightBit && reader.length == 0) {
        // ESC and the introducer: Alt with that key.
        if (reader.alt) {
          handEscape(taker);
        }
        reader.alt = false;
        readAltKey(reader, reader.introducer, taker);
        return;
      }
      cutSequence(reader, taker);
      return;
    case State::stringEscape:
      // The string stopped; the ESC after it is a key of its own.
      cutSequence(reader, taker);
      handEscape(taker);
      return;
    case State::csi:
      if (reader.eightBit) {
        cutSequence(reader, taker);
      }
      return;
    default:
      return;
  }
}

bool readNumericParameters(std::string_view bytes, NumericParameters& parameters) {
  int count = 0;
  int value = 0;
  bool any = false;
  parameters = NumericParameters();
  for (char c : bytes) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 9999) {
        return false;
      }
      any = true;
    } else if (c == ';') {
      if (count < 2) {
        parameters.values[count] = value;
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
      parameters.values[count] = value;
    }
    ++count;
  }
  parameters.count = count;
  return count <= 2;
}
