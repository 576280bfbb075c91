// SPDX-License-Identifier: MIT
// The grammar of what a terminal sends (ECMA-48), read byte by byte and
// handed on in whole pieces: characters, control characters, the
// terminal's own editing characters, ESC and a byte, CSI and SS3 with
// their parameters and final byte, and control strings with their kind
// and content. What a piece means is decided beside it (keys.h, replies.h).
//
// CSI (ESC [ or 0x9B) runs to its final byte, SS3 (ESC O) through its
// parameters to one byte, and the control strings OSC, DCS, SOS, PM and
// APC (ESC ] P X ^ _, or 0x9D 0x90 0x98 0x9E 0x9F) to ST (ESC \ or 0x9C),
// or BEL for OSC. A string also ends where it plainly stopped: at a line
// end, a pause (awaitsPause), or, begun by an 8-bit control, another C1
// control; begun by ESC, it holds any other byte, C1 bytes too, so that no
// byte of a reply is ever typed. One longer than kLongestString is read to
// its end but never handed on. CAN and SUB abort a sequence begun by ESC.
// Two key forms break the grammar and are read whole: rxvt's CSI n $ and
// the Linux console's CSI [ A-E. The program never asks for 8-bit
// controls: a sequence begun by one that is cut short, or that the taker
// refuses, is typed text, as it would be on a pipe, unless it grew longer
// than any reply. UTF-8 characters are whole before they are handed on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The terminal's own editing characters (termios c_cc); 0 where disabled.
// They come before the grammar: an ESC that is one starts no sequence.
struct EditingChars {
  unsigned char erase = 0x7f;
  unsigned char kill = 0x15;
  unsigned char wordErase = 0x17;
  unsigned char endOfFile = 0x04;
  unsigned char literalNext = 0x16;  // the next byte is text, whatever it is
};

inline constexpr std::size_t kLongestString = 1024;

enum class StringKind : unsigned char { osc, dcs, sos, pm, apc };

// One whole piece of what the terminal sent.
struct InputPiece {
  enum class Kind : unsigned char {
    character,  // one character, or one byte that is none: `bytes`
    control,    // a C0 control or DEL, not ESC: `byte`
    own,        // one of the terminal's editing characters: `byte`
    escape,     // ESC with no sequence after it
    escaped,    // ESC and `byte`, which starts no sequence
    csi,        // `bytes` the parameters and intermediates, `byte` the final
    ss3,        // `bytes` the parameters, `byte` the final
    string,     // a control string ended by its terminator: `string`, `bytes` the content
  } kind;
  std::string_view bytes;
  unsigned char byte = 0;
  StringKind string = StringKind::osc;
  bool alt = false;       // another ESC came before the sequence's own
  bool eightBit = false;  // begun by an 8-bit control
};

// Where the pieces go: `take` returns false for an 8-bit sequence that is
// no reply, which is then typed, and for ESC and a byte that make no key,
// which are then Esc and that byte read anew.
struct PieceTaker {
  bool (*take)(void* context, const InputPiece& piece);
  void* context;
};

// The reader's state between reads.
struct InputReader {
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
  StringKind string = StringKind::osc;  // the string's kind
  bool alt = false;                     // an ESC before the sequence
  unsigned char introducer = 0;         // the byte after ESC, or the 8-bit control
  bool eightBit = false;                // introduced by an 8-bit control
  bool literalNext = false;             // the next byte is text, whatever it is
  std::string sequence;                 // the sequence's bytes after its introducer, bounded
  std::size_t length = 0;               // its length, unbounded
  std::string character;                // a UTF-8 character begun
  std::size_t needed = 0;               // its continuation bytes still to come
};

// Reads `bytes`, handing each piece they complete to `taker`.
void readInput(InputReader& reader, std::string_view bytes, const PieceTaker& taker);

// True when the bytes so far end where a pause decides what they were: a
// lone ESC, the Esc key unless more follows at once; a control string, or
// an 8-bit CSI, begun and not ended.
bool awaitsPause(const InputReader& reader);

// Nothing followed for the short wait: a lone ESC was the Esc key; a
// string introducer with nothing after it was a key typed with Alt (Alt+P,
// Alt+], ...); a string begun stopped there and is dropped whole; an 8-bit
// sequence begun is typed text.
void readPause(InputReader& reader, const PieceTaker& taker);

// A CSI or SS3 sequence's parameters as numbers: at most two, each at most
// 9999, separated by ';', an empty one 0.
struct NumericParameters {
  int count = 0;
  int values[2] = {0, 0};
};

// False where the bytes are no such numbers: a private marker,
// sub-parameters, intermediates, more than two.
bool readNumericParameters(std::string_view bytes, NumericParameters& parameters);
