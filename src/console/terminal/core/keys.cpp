// SPDX-License-Identifier: MIT
#include "console/terminal/core/keys.h"

namespace {

using Kind = InputPiece::Kind;

// Modifiers, as xterm's parameter m less 1 carries them.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kNoKey = -1;

struct Key {
  InputKind kind = InputKind::text;
  int functionKey = 0;
};

constexpr Key function(int number) {
  return {InputKind::function, number};
}

// How a key's sequence is written before its final byte.
enum class Form : unsigned char {
  letter,        // CSI or SS3, the first parameter none or 1, then xterm's modifier
  bare,          // CSI with no parameter, taking no modifier
  number,        // CSI and the row's number alone
  tilde,         // CSI, a number of kNumberedKeys, then xterm's modifier
  rxvt,          // CSI and a number of kNumberedKeys alone, with the row's modifiers
  linuxConsole,  // CSI [ (the Linux console), Alt its only modifier
  keypad,        // SS3 with no parameter, Alt its only modifier
};

struct KeyRow {
  unsigned char final;
  Form form;
  Key key;  // none where the number names it
  int number = 0;
  int modifiers = 0;
};

// Keys by their final byte, the first row that fits taken. The letters:
// xterm, VTE, kitty, alacritty, konsole, st, tmux, GNU screen, the Linux
// console and putty, by CSI and, in keypad mode, by SS3; konsole sends SS3
// m P for F1 with modifiers, GNOME Terminal SS3 1 ; m P.
constexpr KeyRow kKeyRows[] = {
    {'A', Form::letter, {InputKind::up}},
    {'B', Form::letter, {InputKind::down}},
    {'C', Form::letter, {InputKind::right}},
    {'D', Form::letter, {InputKind::left}},
    {'H', Form::letter, {InputKind::home}},
    {'F', Form::letter, {InputKind::end}},
    {'P', Form::bare, {InputKind::deleteKey}},  // st outside keypad mode
    {'P', Form::letter, function(1)},
    {'Q', Form::letter, function(2)},
    {'R', Form::letter, function(3)},
    {'S', Form::letter, function(4)},
    {'~', Form::tilde, {}},
    // st outside keypad mode: Ctrl+End, and Insert.
    {'J', Form::bare, {InputKind::killToEnd}},
    {'h', Form::number, {InputKind::insert}, 4},
    // rxvt: Shift+arrows (CSI a-d), Ctrl+arrows (SS3 a-d); the numbered keys
    // with Ctrl (^), Shift ($) and both (@).
    {'a', Form::letter, {InputKind::up}},
    {'b', Form::letter, {InputKind::down}},
    {'c', Form::bare, {InputKind::right}},
    {'d', Form::bare, {InputKind::left}},
    {'c', Form::keypad, {InputKind::wordRight}},
    {'d', Form::keypad, {InputKind::wordLeft}},
    {'^', Form::rxvt, {}, 0, kCtrl},
    {'$', Form::rxvt, {}, 0, kShift},
    {'@', Form::rxvt, {}, 0, kCtrl | kShift},
    // The Linux console's F1-F5.
    {'A', Form::linuxConsole, function(1)},
    {'B', Form::linuxConsole, function(2)},
    {'C', Form::linuxConsole, function(3)},
    {'D', Form::linuxConsole, function(4)},
    {'E', Form::linuxConsole, function(5)},
    // Keypad Enter, and the keypad's keys in keypad mode with NumLock off
    // (urxvt, st, xterm): 7 Home, 1 End, 4 Left, 6 Right, 8 Up, 2 Down,
    // 9 Page Up, 3 Page Down, 0 Insert, . Delete.
    {'M', Form::keypad, {InputKind::enter}},
    {'w', Form::keypad, {InputKind::home}},
    {'q', Form::keypad, {InputKind::end}},
    {'t', Form::keypad, {InputKind::left}},
    {'v', Form::keypad, {InputKind::right}},
    {'x', Form::keypad, {InputKind::up}},
    {'r', Form::keypad, {InputKind::down}},
    {'y', Form::keypad, {InputKind::pageUp}},
    {'s', Form::keypad, {InputKind::pageDown}},
    {'p', Form::keypad, {InputKind::insert}},
    {'n', Form::keypad, {InputKind::deleteKey}},
};

// The keypad's operators in keypad mode, SS3 and a final: their characters.
constexpr char kKeypadOperators[] = "j*k+l,m-o/X=";

// Keys by the number of CSI n ~, ^, $ and @: 1 and 7 Home (VT220's Find,
// rxvt), 4 and 8 End (VT220's Select, rxvt), 11-15 F1-F5 (rxvt, putty),
// 17-20 F6-F9.
struct NumberedKey {
  int number;
  Key key;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, {InputKind::home}},   {7, {InputKind::home}},     {4, {InputKind::end}},
    {8, {InputKind::end}},    {2, {InputKind::insert}},   {3, {InputKind::deleteKey}},
    {5, {InputKind::pageUp}}, {6, {InputKind::pageDown}}, {11, function(1)},
    {12, function(2)},        {13, function(3)},          {14, function(4)},
    {15, function(5)},        {17, function(6)},          {18, function(7)},
    {19, function(8)},        {20, function(9)},
};

void emit(std::vector<InputEvent>& events, InputKind kind) {
  events.emplace_back().kind = kind;
}

// A key with modifiers: Ctrl or Alt on Left and Right moves a word, Ctrl
// on Home and End deletes to the start or the end, Alt on F7 forgets the
// history; a function key with any other modifier is none; others keep
// their meaning.
void emitKey(std::vector<InputEvent>& events, Key key, int modifiers) {
  const bool word = (modifiers & (kAlt | kCtrl)) != 0;
  InputKind kind = key.kind;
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
      if (modifiers == kAlt && key.functionKey == 7) {
        kind = InputKind::forgetHistory;
      } else if (modifiers != 0) {
        return;
      }
      break;
    default:
      break;
  }
  InputEvent& event = events.emplace_back();
  event.kind = kind;
  event.functionKey = key.functionKey;
}

// xterm's modifiers, parameter m after the key's number; kNoKey where it
// is none.
int xtermModifiers(const NumericParameters& parameters) {
  if (parameters.count < 2) {
    return 0;
  }
  const int m = parameters.values[1];
  return m >= 1 && m <= 16 ? m - 1 : kNoKey;
}

// A letter's modifiers: CSI's after a first parameter of none or 1; SS3's
// after one (GNOME Terminal) or alone (konsole).
int letterModifiers(const InputPiece& piece, const NumericParameters& parameters) {
  if (piece.kind == Kind::csi) {
    return parameters.values[0] <= 1 ? xtermModifiers(parameters) : kNoKey;
  }
  const int modifiers =
      parameters.count == 1 ? parameters.values[0] - 1 : xtermModifiers(parameters);
  return modifiers >= 0 && modifiers <= 15 ? modifiers : kNoKey;
}

bool numberedKey(int number, Key& key) {
  for (const NumberedKey& numbered : kNumberedKeys) {
    if (numbered.number == number) {
      key = numbered.key;
      return true;
    }
  }
  return false;
}

// The modifiers with which `piece` is the row's key, its own or numbered in
// `key`; kNoKey where it is not.
int rowModifiers(const KeyRow& row, const InputPiece& piece, bool numeric,
                 const NumericParameters& parameters, Key& key) {
  const int alt = piece.alt ? kAlt : 0;
  const bool csi = piece.kind == Kind::csi;
  const int count = numeric ? parameters.count : kNoKey;
  const int first = parameters.values[0];
  key = row.key;
  switch (row.form) {
    case Form::letter: {
      const int modifiers = numeric ? letterModifiers(piece, parameters) : kNoKey;
      return modifiers == kNoKey ? kNoKey : modifiers | alt;
    }
    case Form::bare:
      return csi && count == 0 ? 0 : kNoKey;
    case Form::number:
      return csi && count == 1 && first == row.number ? 0 : kNoKey;
    case Form::tilde: {
      const int modifiers = count >= 1 ? xtermModifiers(parameters) : kNoKey;
      return csi && modifiers != kNoKey && numberedKey(first, key) ? modifiers | alt : kNoKey;
    }
    case Form::rxvt:
      return csi && count == 1 && numberedKey(first, key) ? row.modifiers | alt : kNoKey;
    case Form::linuxConsole:
      return csi && piece.bytes == "[" ? alt : kNoKey;
    case Form::keypad:
      return !csi && count == 0 ? alt : kNoKey;
  }
  return kNoKey;
}

// A whole CSI or SS3 sequence: the key of the first row that fits, or a
// keypad operator's character.
void sequenceKey(const InputPiece& piece, std::vector<InputEvent>& events) {
  NumericParameters parameters;
  const bool numeric = readNumericParameters(piece.bytes, parameters);
  for (const KeyRow& row : kKeyRows) {
    Key key;
    const int modifiers =
        row.final == piece.byte ? rowModifiers(row, piece, numeric, parameters, key) : kNoKey;
    if (modifiers != kNoKey) {
      emitKey(events, key, modifiers);
      return;
    }
  }
  if (piece.kind == Kind::ss3 && numeric && parameters.count == 0) {
    for (const char* op = kKeypadOperators; *op != '\0'; op += 2) {
      if (static_cast<unsigned char>(*op) == piece.byte) {
        events.emplace_back().text.assign(1, op[1]);
        return;
      }
    }
  }
}

// Control characters by the letter that names them (DEL is ^?): Enter,
// Backspace, and the shell's keys; any other is no key.
struct ControlKey {
  char letter;
  InputKind kind;
};
constexpr ControlKey kControlKeys[] = {
    {'M', InputKind::enter},     {'J', InputKind::enter},       {'?', InputKind::backspace},
    {'H', InputKind::backspace}, {'A', InputKind::home},        {'B', InputKind::left},
    {'E', InputKind::end},       {'F', InputKind::right},       {'G', InputKind::cancel},
    {'K', InputKind::killToEnd}, {'L', InputKind::clearScreen}, {'R', InputKind::search},
    {'T', InputKind::transpose}, {'Y', InputKind::yank},
};

InputKind controlKey(unsigned char c) {
  const char letter = static_cast<char>(c ^ 0x40);
  for (const ControlKey& key : kControlKeys) {
    if (key.letter == letter) {
      return key.kind;
    }
  }
  return InputKind::otherControl;
}

// The terminal's own editing characters.
InputKind ownKey(unsigned char c, const EditingChars& chars) {
  if (c == chars.erase) {
    return InputKind::backspace;
  }
  if (c == chars.kill) {
    return InputKind::killLine;
  }
  return c == chars.wordErase ? InputKind::eraseWord : InputKind::endOfFile;
}

// ESC, then a byte that starts no sequence: Alt with a key. Alt+B, Alt+F
// and Alt+D are the shell's word keys, Alt+Backspace erases a word, Alt
// with another control character is none; Alt with any other key is none
// here: Esc, then that key.
bool altKey(unsigned char c, const EditingChars& chars, std::vector<InputEvent>& events) {
  const unsigned char lower = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  if (lower == 'b' || lower == 'f' || lower == 'd') {
    emit(events, lower == 'b'   ? InputKind::wordLeft
                 : lower == 'f' ? InputKind::wordRight
                                : InputKind::deleteWordAfter);
    return true;
  }
  if (c == 0x7f || c == 0x08 || (c != 0 && c == chars.erase)) {
    emit(events, InputKind::eraseWord);
    return true;
  }
  if (c < 0x20 && c != '\r' && c != '\n') {
    emit(events, InputKind::otherControl);
    return true;
  }
  return false;
}

}  // namespace

bool takeKey(const InputPiece& piece, const EditingChars& chars, std::vector<InputEvent>& events) {
  switch (piece.kind) {
    case Kind::character:
      events.emplace_back().text.assign(piece.bytes);
      return true;
    case Kind::control:
      emit(events, controlKey(piece.byte));
      return true;
    case Kind::own:
      emit(events, ownKey(piece.byte, chars));
      return true;
    case Kind::escape:
      emit(events, InputKind::escape);
      return true;
    case Kind::escaped:
      return altKey(piece.byte, chars, events);
    case Kind::csi:
    case Kind::ss3:
      sequenceKey(piece, events);
      return true;
    case Kind::string:
      return true;
  }
  return true;
}
