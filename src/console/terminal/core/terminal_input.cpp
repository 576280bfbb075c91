// SPDX-License-Identifier: MIT
#include "console/terminal/core/terminal_input.h"

#include "console/terminal/core/characters.h"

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

// Whether `c` may continue the character begun in `character`.
bool continues(const std::string& character, unsigned char c) {
  return character.size() == 1 ? utf8SecondByte(static_cast<unsigned char>(character[0]), c)
                               : isContinuationByte(c);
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

// Modifiers, as xterm's parameter m less 1 carries them.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kNoKey = -1;

struct Key {
  unsigned char final;
  InputKind kind;
  int which;  // a function key's number
};

// Keys by the final byte of CSI or SS3 with no number but 1, and a
// modifier after it: xterm, VTE, kitty, alacritty, konsole, st, tmux, GNU
// screen, the Linux console and putty in normal and keypad mode; rxvt's
// Shift+arrows (CSI a-d) and Ctrl+arrows (SS3 a-d).
constexpr Key kLetterKeys[] = {
    {'A', InputKind::up, 0},       {'B', InputKind::down, 0},     {'C', InputKind::right, 0},
    {'D', InputKind::left, 0},     {'H', InputKind::home, 0},     {'F', InputKind::end, 0},
    {'P', InputKind::function, 1}, {'Q', InputKind::function, 2}, {'R', InputKind::function, 3},
    {'S', InputKind::function, 4}, {'a', InputKind::up, 0},       {'b', InputKind::down, 0},
};

// SS3 only: rxvt's Ctrl+Left and Ctrl+Right, keypad Enter, and the keypad's
// keys in keypad mode with NumLock off (urxvt, st, xterm): 7 Home, 1 End,
// 4 Left, 6 Right, 8 Up, 2 Down, 9 Page Up, 3 Page Down, 0 Insert, . Delete;
// its operators are their characters.
constexpr Key kKeypadKeys[] = {
    {'c', InputKind::wordRight, 0}, {'d', InputKind::wordLeft, 0}, {'M', InputKind::enter, 0},
    {'w', InputKind::home, 0},      {'q', InputKind::end, 0},      {'t', InputKind::left, 0},
    {'v', InputKind::right, 0},     {'x', InputKind::up, 0},       {'r', InputKind::down, 0},
    {'y', InputKind::pageUp, 0},    {'s', InputKind::pageDown, 0}, {'p', InputKind::insert, 0},
    {'n', InputKind::deleteKey, 0},
};
constexpr char kKeypadOperators[] = "j*k+l,m-o/X=";

// Keys by the number of CSI n ~ (rxvt: ^ with Ctrl, $ with Shift, @ with
// both): 1 and 7 Home (VT220's Find, rxvt), 4 and 8 End (VT220's Select,
// rxvt), 11-15 F1-F5 (rxvt, putty), 17-20 F6-F9.
struct NumberedKey {
  int number;
  InputKind kind;
  int which;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, InputKind::home, 0},      {7, InputKind::home, 0},      {4, InputKind::end, 0},
    {8, InputKind::end, 0},       {2, InputKind::insert, 0},    {3, InputKind::deleteKey, 0},
    {5, InputKind::pageUp, 0},    {6, InputKind::pageDown, 0},  {11, InputKind::function, 1},
    {12, InputKind::function, 2}, {13, InputKind::function, 3}, {14, InputKind::function, 4},
    {15, InputKind::function, 5}, {17, InputKind::function, 6}, {18, InputKind::function, 7},
    {19, InputKind::function, 8}, {20, InputKind::function, 9},
};

// A key with modifiers: Ctrl or Alt on Left and Right moves a word, Ctrl
// on Home and End deletes to the start or the end, Alt on F7 forgets the
// history; a function key with any other modifier is none; others keep
// their meaning.
void emitKey(std::vector<InputEvent>& events, InputKind kind, int which, int modifiers) {
  const bool word = (modifiers & (kAlt | kCtrl)) != 0;
  switch (kind) {
    case InputKind::left:
      kind = word ? InputKind::wordLeft : kind;
      break;
    case InputKind::right:
      kind = word ? InputKind::wordRight : kind;
      break;
    case InputKind::home:
      kind = (modifiers & kCtrl) != 0 ? InputKind::killToStart : kind;
      break;
    case InputKind::end:
      kind = (modifiers & kCtrl) != 0 ? InputKind::killToEnd : kind;
      break;
    case InputKind::function:
      if (modifiers == kAlt && which == 7) {
        kind = InputKind::forgetHistory;
      } else if (modifiers != 0) {
        return;
      }
      break;
    default:
      break;
  }
  InputEvent event;
  event.kind = kind;
  event.which = which;
  events.push_back(std::move(event));
}

// The modifiers of parameter m; kNoKey where it is none.
int modifiersOf(int count, const int (&values)[2]) {
  if (count < 2) {
    return 0;
  }
  return values[1] >= 1 && values[1] <= 16 ? values[1] - 1 : kNoKey;
}

bool letterKey(unsigned char final, const Key*& found) {
  for (const Key& key : kLetterKeys) {
    if (key.final == final) {
      found = &key;
      return true;
    }
  }
  return false;
}

// A whole CSI sequence: false when `repliesOnly` and it is no reply.
bool decodeCsi(const std::string& sequence, unsigned char final, bool alt, bool repliesOnly,
               std::vector<InputEvent>& events) {
  if (!sequence.empty() && sequence[0] >= '<' && sequence[0] <= '?') {
    // A private marker: a reply, never a key; an ESC before it was Esc.
    if (alt) {
      emit(events, InputKind::escape);
    }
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
  const int altHeld = alt ? kAlt : 0;
  if (final == 'R' && count == 2) {
    // The cursor's place, when asked; Ctrl+F3 has the same form.
    if (alt) {
      emit(events, InputKind::escape);
    }
    InputEvent event;
    event.kind = InputKind::cursorReport;
    event.which = values[0];
    event.column = values[1];
    events.push_back(std::move(event));
    return true;
  }
  if (count == 0 && final == 'P') {
    emit(events, InputKind::deleteKey);  // st outside keypad mode
    return true;
  }
  if (count == 0 && final == 'J') {
    emit(events, InputKind::killToEnd);  // st's Ctrl+End outside keypad mode
    return true;
  }
  if (count == 1 && values[0] == 4 && final == 'h') {
    emit(events, InputKind::insert);  // st outside keypad mode
    return true;
  }
  const Key* key = nullptr;
  if (values[0] <= 1 && letterKey(final, key)) {
    const int modifiers = modifiersOf(count, values);
    if (modifiers != kNoKey) {
      emitKey(events, key->kind, key->which, modifiers | altHeld);
    }
    return true;
  }
  if (count == 0 && (final == 'c' || final == 'd')) {
    emit(events, final == 'c' ? InputKind::right : InputKind::left);  // rxvt's Shift
    return true;
  }
  int modifiers = modifiersOf(count, values);
  switch (final) {
    case '~':
      break;
    case '^':
      modifiers = count == 1 ? kCtrl : kNoKey;
      break;
    case '$':
      modifiers = count == 1 ? kShift : kNoKey;
      break;
    case '@':
      modifiers = count == 1 ? kCtrl | kShift : kNoKey;
      break;
    default:
      return true;
  }
  if (count == 0 || modifiers == kNoKey) {
    return true;
  }
  for (const NumberedKey& numbered : kNumberedKeys) {
    if (numbered.number == values[0]) {
      emitKey(events, numbered.kind, numbered.which, modifiers | altHeld);
      return true;
    }
  }
  return true;
}

void decodeSs3(const std::string& sequence, unsigned char final, bool alt,
               std::vector<InputEvent>& events) {
  int values[2];
  int count = 0;
  if (!numericParameters(sequence, values, count)) {
    return;
  }
  // konsole sends SS3 m P for F1 with modifiers, GNOME Terminal SS3 1 ; m P.
  const int modifiers = count == 1 ? values[0] - 1 : modifiersOf(count, values);
  if (modifiers < 0 || modifiers > 15) {
    return;
  }
  const int altHeld = alt ? kAlt : 0;
  const Key* key = nullptr;
  if (letterKey(final, key)) {
    emitKey(events, key->kind, key->which, modifiers | altHeld);
    return;
  }
  if (count != 0) {
    return;
  }
  for (const Key& keypad : kKeypadKeys) {
    if (keypad.final == final) {
      emitKey(events, keypad.kind, keypad.which, altHeld);
      return;
    }
  }
  for (const char* op = kKeypadOperators; *op != '\0'; op += 2) {
    if (static_cast<unsigned char>(*op) == final) {
      emitText(events, std::string(1, op[1]));
      return;
    }
  }
}

// A string ended by its terminator: an OSC 10, 11 or 12 colour is
// reported, or the window title (OSC l), empty where the terminal hides it.
void endString(InputDecoder& decoder, std::vector<InputEvent>& events) {
  const std::string& content = decoder.sequence;
  if (decoder.osc && decoder.length == content.size() && !content.empty() && content[0] == 'l') {
    const std::string title = content.substr(1);
    if (title.empty() || isTitleValue(title)) {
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

// A sequence cut short. One begun by ESC is dropped; one begun by an 8-bit
// control is no reply: its bytes are typed text, as on a pipe, unless it
// grew longer than any reply.
void cutSequence(InputDecoder& decoder, std::vector<InputEvent>& events) {
  const bool typed = decoder.eightBit && decoder.length == decoder.sequence.size();
  const unsigned char introducer = decoder.introducer;
  const std::string bytes = typed ? decoder.sequence : std::string();
  begin(decoder, State::ground);
  decoder.alt = false;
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
  if (const std::size_t count = utf8Continuations(c)) {
    decoder.character.assign(1, static_cast<char>(c));
    decoder.needed = count;
  }
  keep(decoder, c);
}

// The shell's keys among the control characters that are not the
// terminal's own; any other is no key.
InputKind controlKey(unsigned char c) {
  switch (c + '@') {
    case 'A':
      return InputKind::home;
    case 'B':
      return InputKind::left;
    case 'E':
      return InputKind::end;
    case 'F':
      return InputKind::right;
    case 'G':
      return InputKind::cancel;
    case 'K':
      return InputKind::killToEnd;
    case 'L':
      return InputKind::clearScreen;
    case 'R':
      return InputKind::search;
    case 'T':
      return InputKind::transpose;
    case 'Y':
      return InputKind::yank;
    default:
      return InputKind::otherControl;
  }
}

// ESC, then a byte that starts no sequence: Alt with a key. Alt+B, Alt+F
// and Alt+D are the shell's word keys, Alt+Backspace erases a word, Alt
// with another control character is none; Alt with any other key is Esc,
// then that key.
void decodeAltKey(InputDecoder& decoder, unsigned char c, std::vector<InputEvent>& events) {
  begin(decoder, State::ground);
  const unsigned char lower = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  if (lower == 'b' || lower == 'f' || lower == 'd') {
    emit(events, lower == 'b'   ? InputKind::wordLeft
                 : lower == 'f' ? InputKind::wordRight
                                : InputKind::deleteWordAfter);
    return;
  }
  if (c == 0x7f || c == 0x08 || (c != 0 && c == decoder.chars.erase)) {
    emit(events, InputKind::eraseWord);
    return;
  }
  if (c < 0x20 && c != '\r' && c != '\n') {
    emit(events, InputKind::otherControl);
    return;
  }
  emit(events, InputKind::escape);
  decodeGround(decoder, c, events);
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
        break;
    }
    if (c >= 0x20) {
      emitText(events, std::string(1, static_cast<char>(c)));
      return;
    }
    emit(events, controlKey(c));
    return;
  }
  if (const std::size_t count = utf8Continuations(c)) {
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

// CSI and a number so far, nothing else.
bool rxvtShifted(const InputDecoder& decoder) {
  const std::string& sequence = decoder.sequence;
  return !sequence.empty() && decoder.length == sequence.size() &&
         sequence.find_first_not_of("0123456789") == std::string::npos;
}

void endSequence(InputDecoder& decoder) {
  begin(decoder, State::ground);
  decoder.alt = false;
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
    case State::escape: {
      if (c == kEscape) {
        // ESC ESC: Esc, or Alt with a key that sends a sequence (rxvt).
        if (decoder.alt) {
          emit(events, InputKind::escape);
        }
        decoder.alt = true;
        return;
      }
      const bool alt = decoder.alt;
      decoder.alt = false;
      if (c == '\\' || c == kCancel || c == kSubstitute) {
        // A terminator alone, or an aborted sequence.
        begin(decoder, State::ground);
        if (alt) {
          emit(events, InputKind::escape);
        }
        return;
      }
      if (c >= 0x40 && c <= 0x5f && startsSequence(decoder, c, false)) {
        decoder.alt = alt;
        return;
      }
      if (alt) {
        emit(events, InputKind::escape);
      }
      decodeAltKey(decoder, c, events);
      return;
    }
    case State::csi:
      if (c == '[' && decoder.length == 0) {
        begin(decoder, State::linuxFunction);
        return;
      }
      // rxvt ends a key with Shift by '$', which is no final byte.
      if ((c >= 0x40 && c <= 0x7e) || (c == '$' && rxvtShifted(decoder))) {
        if (decoder.length == decoder.sequence.size() &&
            !decodeCsi(decoder.sequence, c, decoder.alt, decoder.eightBit, events)) {
          // An 8-bit form of a key: no terminal sends one unasked.
          cutSequence(decoder, events);
          decodeGround(decoder, c, events);
          return;
        }
        endSequence(decoder);
        return;
      }
      if (c >= 0x20 && c <= 0x3f) {
        keep(decoder, c);
        return;
      }
      dropSequence(decoder, c, events);
      return;
    case State::ss3:
      if (c >= 0x30 && c <= 0x3f) {
        keep(decoder, c);
        return;
      }
      if (c >= 0x20 && c <= 0x7e) {
        if (decoder.length == decoder.sequence.size()) {
          decodeSs3(decoder.sequence, c, decoder.alt, events);
        }
        endSequence(decoder);
        return;
      }
      dropSequence(decoder, c, events);
      return;
    case State::linuxFunction:
      if (c >= 'A' && c <= 'E') {
        emitKey(events, InputKind::function, c - 'A' + 1, decoder.alt ? kAlt : 0);
        endSequence(decoder);
        return;
      }
      if (c >= 0x20 && c <= 0x7e) {
        endSequence(decoder);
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
      if (decoder.alt) {
        emit(events, InputKind::escape);
      }
      endSequence(decoder);
      return;
    case State::string:
      if (!decoder.eightBit && decoder.length == 0) {
        // ESC and the introducer: Alt with that key.
        if (decoder.alt) {
          emit(events, InputKind::escape);
        }
        decodeAltKey(decoder, decoder.introducer, events);
        decoder.alt = false;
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
    default:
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
  // Controls, C1 ones written as characters (U+0080-U+009F) among them,
  // and bytes that are no character make it none.
  for (std::size_t i = 0; i < value.size();) {
    char32_t code = 0;
    const std::size_t length = decodeUtf8(value, i, code);
    if (length == 0 || isControl(code)) {
      return false;
    }
    i += length;
  }
  return true;
}
