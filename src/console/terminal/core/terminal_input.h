// SPDX-License-Identifier: MIT
// What a terminal sends on standard input, decoded as it arrives: the keys
// of the line editor, the text typed, and the terminal's replies, which are
// recognised wherever they come, whole or split over reads, and never taken
// for typed text.
//
// Escape sequences follow ECMA-48: CSI (ESC [ or 0x9B) up to its final
// byte, SS3 (ESC O) and its parameters up to one byte, and the control
// strings OSC, DCS, SOS, PM and APC (ESC ] P X ^ _, or 0x9D 0x90 0x98 0x9E
// 0x9F) up to ST (ESC \ or 0x9C), or BEL for OSC. A string also ends where
// it plainly stopped: at a line end, or at a pause (see awaitsEscapeEnd);
// one longer than kLongestString is read to its end but never taken. The
// program never asks for 8-bit controls, so bytes 0x80-0x9F (where they
// are not part of a UTF-8 character) start a sequence only to take a whole
// reply in that form; any other such byte, and a sequence of them that is
// no whole reply, is typed text, as it would be on a pipe. Keys come in every form that common
// terminals send (the tables in terminal_input.cpp), with xterm's modifier parameter, rxvt's ^ $ @
// finals, and ESC before a key for Alt; besides them, rxvt's CSI n $ and
// the Linux console's CSI [ A-E break the grammar and are taken as keys.
// Control characters that are not the terminal's own are the shell's keys
// or otherControl.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class InputKind {
  text,       // one character, or one byte that is none, in `text`
  enter,      // CR or LF
  endOfFile,  // the terminal's end-of-file character
  backspace,  // the erase character, DEL or BS
  deleteKey,
  left,
  right,
  wordLeft,  // Ctrl+Left
  wordRight,
  home,
  end,
  up,
  down,
  insert,
  escape,            // Esc alone
  killLine,          // the terminal's kill character
  eraseWord,         // the terminal's word-erase character, Alt+Backspace
  colourReport,      // OSC 10, 11 or 12: `which`, and the colour value in `text`
  deviceAttributes,  // the primary device attributes reply, CSI ? ... c
  cursorReport,      // CSI row ; column R: `which` is the row, `column` the column
  titleReport,       // OSC l: the window title, in `text`, where it is a title;
                     // empty where the terminal hides it
  pageUp,
  pageDown,
  killToStart,      // Ctrl+Home
  killToEnd,        // Ctrl+End, Ctrl+K
  deleteWordAfter,  // Alt+D
  yank,             // Ctrl+Y
  transpose,        // Ctrl+T
  clearScreen,      // Ctrl+L
  search,           // Ctrl+R
  cancel,           // Ctrl+G
  function,         // F1-F9: the number in `which`
  forgetHistory,    // Alt+F7
  otherControl,     // any other control character: no key
};

struct InputEvent {
  InputKind kind = InputKind::text;
  std::string text;
  int which = 0;
  int column = 0;
};

// The terminal's own editing characters (termios c_cc); 0 where disabled.
struct EditingChars {
  unsigned char erase = 0x7f;
  unsigned char kill = 0x15;
  unsigned char wordErase = 0x17;
  unsigned char endOfFile = 0x04;
  unsigned char literalNext = 0x16;
};

inline constexpr std::size_t kLongestString = 1024;

// The decoder's state between reads.
struct InputDecoder {
  EditingChars chars;
  enum class State {
    ground,
    escape,
    csi,
    ss3,
    linuxFunction,  // the Linux console's F1-F5: CSI [ and a letter
    string,
    stringEscape
  } state = State::ground;
  bool osc = false;              // the string is an OSC
  bool alt = false;              // an ESC before the sequence: Alt held with the key
  unsigned char introducer = 0;  // the byte after ESC, or the 8-bit control
  bool eightBit = false;         // introduced by an 8-bit control
  bool literalNext = false;      // the next byte is text, whatever it is
  std::string sequence;          // the sequence's bytes after its introducer, bounded
  std::size_t length = 0;        // its length, unbounded
  std::string character;         // a UTF-8 character begun
  std::size_t needed = 0;        // its continuation bytes still to come
};

// Decodes `bytes`, appending what they complete to `events`.
void decodeInput(InputDecoder& decoder, std::string_view bytes, std::vector<InputEvent>& events);

// True when the bytes so far end where a pause decides what they were: a
// lone ESC, the Esc key unless more follows at once; a control string, or
// an 8-bit CSI, begun and not ended.
bool awaitsEscapeEnd(const InputDecoder& decoder);

// Nothing followed for the short wait: a lone ESC was the Esc key; a
// string introducer with nothing after it was a key typed with Alt (Alt+P,
// Alt+], ...); a string begun stopped there and is dropped whole; an 8-bit
// sequence begun is typed text.
void decodeEscapeAlone(InputDecoder& decoder, std::vector<InputEvent>& events);

// A colour reported by a terminal is sent back to it at the end: only
// letters, digits, ':', '/', '#', '.' and ',', at most 64, are a colour.
bool isColourValue(std::string_view value);

// A title reported by a terminal is sent back to it at the end: only
// printable ASCII and whole UTF-8 characters without C1 controls, at most
// 120 bytes, are a title; an empty one is none.
bool isTitleValue(std::string_view value);
