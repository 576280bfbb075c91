// SPDX-License-Identifier: MIT
#include "console/terminal/core/keys.h"

#include <array>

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
  keypadText,    // SS3 with no parameter: the row's character, typed
};

struct KeyRow {
  unsigned char final;
  Form form;
  Key key;            // none where the number names it
  int number = 0;     // Form::number's
  int modifiers = 0;  // Form::rxvt's
  char text = 0;      // Form::keypadText's
};

constexpr KeyRow letter(unsigned char final, Key key) {
  return {final, Form::letter, key};
}
constexpr KeyRow bare(unsigned char final, Key key) {
  return {final, Form::bare, key};
}
constexpr KeyRow keypad(unsigned char final, Key key) {
  return {final, Form::keypad, key};
}
constexpr KeyRow keypadText(unsigned char final, char text) {
  return {final, Form::keypadText, {}, 0, 0, text};
}
constexpr KeyRow linuxConsole(unsigned char final, int number) {
  return {final, Form::linuxConsole, function(number)};
}
constexpr KeyRow rxvt(unsigned char final, int modifiers) {
  return {final, Form::rxvt, {}, 0, modifiers};
}

// Keys by their final byte, the rows of one final together, the first that
// fits taken. The letters: xterm, VTE, kitty, alacritty, konsole, st,
// tmux, GNU screen, the Linux console and putty, by CSI and, in keypad
// mode, by SS3; konsole sends SS3 m P for F1 with modifiers, GNOME
// Terminal SS3 1 ; m P. The Linux console sends F1-F5 as CSI [ A-E; st
// outside keypad mode Delete as CSI P, Ctrl+End as CSI J and Insert as
// CSI 4 h; rxvt Shift+arrows as CSI a-d, Ctrl+arrows as SS3 a-d, and the
// numbered keys with Ctrl as ^, with Shift as $ and with both as @. The
// keypad in keypad mode with NumLock off (urxvt, st, xterm): Enter, 7 Home,
// 1 End, 4 Left, 6 Right, 8 Up, 2 Down, 9 Page Up, 3 Page Down, 0 Insert,
// . Delete, and its operators as their characters.
constexpr KeyRow kKeyRows[] = {
    letter('A', {InputKind::up}),
    linuxConsole('A', 1),
    letter('B', {InputKind::down}),
    linuxConsole('B', 2),
    letter('C', {InputKind::right}),
    linuxConsole('C', 3),
    letter('D', {InputKind::left}),
    linuxConsole('D', 4),
    linuxConsole('E', 5),
    letter('F', {InputKind::end}),
    letter('H', {InputKind::home}),
    bare('J', {InputKind::killToEnd}),
    keypad('M', {InputKind::enter}),
    bare('P', {InputKind::deleteKey}),
    letter('P', function(1)),
    letter('Q', function(2)),
    letter('R', function(3)),
    letter('S', function(4)),
    keypadText('X', '='),
    letter('a', {InputKind::up}),
    letter('b', {InputKind::down}),
    bare('c', {InputKind::right}),
    keypad('c', {InputKind::wordRight}),
    bare('d', {InputKind::left}),
    keypad('d', {InputKind::wordLeft}),
    {'h', Form::number, {InputKind::insert}, 4},
    keypadText('j', '*'),
    keypadText('k', '+'),
    keypadText('l', ','),
    keypadText('m', '-'),
    keypad('n', {InputKind::deleteKey}),
    keypadText('o', '/'),
    keypad('p', {InputKind::insert}),
    keypad('q', {InputKind::end}),
    keypad('r', {InputKind::down}),
    keypad('s', {InputKind::pageDown}),
    keypad('t', {InputKind::left}),
    keypad('v', {InputKind::right}),
    keypad('w', {InputKind::home}),
    keypad('x', {InputKind::up}),
    keypad('y', {InputKind::pageUp}),
    {'~', Form::tilde, {}},
    rxvt('^', kCtrl),
    rxvt('$', kShift),
    rxvt('@', kCtrl | kShift),
};
constexpr std::size_t kRows = std::size(kKeyRows);

// Each final byte's first row, from 1; 0 where it has none.
constexpr std::array<unsigned char, 128> kFirstRow = [] {
  std::array<unsigned char, 128> first{};
  for (std::size_t i = kRows; i-- > 0;) {
    first[kKeyRows[i].final] = static_cast<unsigned char>(i + 1);
  }
  return first;
}();

// Whether the rows of each final byte are together, as kFirstRow needs.
constexpr bool rowsTogether() {
  for (std::size_t i = 1; i < kRows; ++i) {
    for (std::size_t j = 0; j + 1 < i; ++j) {
      if (kKeyRows[j].final == kKeyRows[i].final && kKeyRows[i - 1].final != kKeyRows[i].final) {
        return false;
      }
    }
  }
  return true;
}
static_assert(rowsTogether());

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

// A key sequence's parameters as every form reads them.
struct KeyParameters {
  bool csi;
  int alt;            // kAlt where an ESC came before the sequence
  int count;          // how many numbers; kNoKey where they are no numbers
  int first;          // the first number, 0 where none
  int xterm;          // xterm's modifiers, parameter m after the first; kNoKey where it is none
  bool linuxConsole;  // "[": the Linux console's F1-F5
};

KeyParameters readKeyParameters(const InputPiece& piece) {
  NumericParameters numbers;
  const bool numeric = readNumericParameters(piece.bytes, numbers);
  const int m = numbers.values[1];
  KeyParameters parameters;
  parameters.csi = piece.kind == Kind::csi;
  parameters.alt = piece.alt ? kAlt : 0;
  parameters.count = numeric ? numbers.count : kNoKey;
  parameters.first = numbers.values[0];
  parameters.xterm = numbers.count < 2 ? 0 : m >= 1 && m <= 16 ? m - 1 : kNoKey;
  parameters.linuxConsole = piece.bytes == "[";
  return parameters;
}

// A letter's modifiers: CSI's after a first parameter of none or 1; SS3's
// after one (GNOME Terminal) or alone (konsole).
int letterModifiers(const KeyParameters& parameters) {
  if (parameters.count == kNoKey) {
    return kNoKey;
  }
  if (parameters.csi) {
    return parameters.first <= 1 ? parameters.xterm : kNoKey;
  }
  const int modifiers = parameters.count == 1 ? parameters.first - 1 : parameters.xterm;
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

// Each form's reading of the parameters: the modifiers with which the
// sequence is the row's key, its own or numbered in `key`; kNoKey where it
// is not.
using FormReading = int (*)(const KeyRow& row, const KeyParameters& p, Key& key);

int letterForm(const KeyRow&, const KeyParameters& p, Key&) {
  const int modifiers = letterModifiers(p);
  return modifiers == kNoKey ? kNoKey : modifiers | p.alt;
}

int bareForm(const KeyRow&, const KeyParameters& p, Key&) {
  return p.csi && p.count == 0 ? 0 : kNoKey;
}

int numberForm(const KeyRow& row, const KeyParameters& p, Key&) {
  return p.csi && p.count == 1 && p.first == row.number ? 0 : kNoKey;
}

int tildeForm(const KeyRow&, const KeyParameters& p, Key& key) {
  return p.csi && p.count >= 1 && p.xterm != kNoKey && numberedKey(p.first, key) ? p.xterm | p.alt
                                                                                 : kNoKey;
}

int rxvtForm(const KeyRow& row, const KeyParameters& p, Key& key) {
  return p.csi && p.count == 1 && numberedKey(p.first, key) ? row.modifiers | p.alt : kNoKey;
}

int linuxConsoleForm(const KeyRow&, const KeyParameters& p, Key&) {
  return p.csi && p.linuxConsole ? p.alt : kNoKey;
}

int keypadForm(const KeyRow&, const KeyParameters& p, Key&) {
  return !p.csi && p.count == 0 ? p.alt : kNoKey;
}

int keypadTextForm(const KeyRow&, const KeyParameters& p, Key&) {
  return !p.csi && p.count == 0 ? 0 : kNoKey;
}

// By Form.
constexpr FormReading kFormReadings[] = {letterForm, bareForm,         numberForm, tildeForm,
                                         rxvtForm,   linuxConsoleForm, keypadForm, keypadTextForm};

// A whole CSI or SS3 sequence: the key of the first of its final's rows
// that fits.
void sequenceKey(const InputPiece& piece, std::vector<InputEvent>& events) {
  const std::size_t first = piece.final < kFirstRow.size() ? kFirstRow[piece.final] : 0;
  if (first == 0) {
    return;
  }
  const KeyParameters parameters = readKeyParameters(piece);
  for (std::size_t i = first; i <= kRows && kKeyRows[i - 1].final == piece.final; ++i) {
    const KeyRow& row = kKeyRows[i - 1];
    Key key = row.key;
    const int modifiers = kFormReadings[static_cast<std::size_t>(row.form)](row, parameters, key);
    if (modifiers == kNoKey) {
      continue;
    }
    if (row.form == Form::keypadText) {
      typeCharacter(std::string_view(&row.text, 1), events);
    } else {
      emitKey(events, key, modifiers);
    }
    return;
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

InputKind controlKind(unsigned char c) {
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

void controlKey(unsigned char c, std::vector<InputEvent>& events) {
  emit(events, controlKind(c));
}

bool takeKey(const InputPiece& piece, const EditingChars& chars, std::vector<InputEvent>& events) {
  switch (piece.kind) {
    case Kind::character:
      typeCharacter(piece.bytes, events);
      return true;
    case Kind::control:
      controlKey(piece.byte, events);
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
