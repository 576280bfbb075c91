// SPDX-License-Identifier: MIT
#include "console/terminal/core/terminal_input.h"

#include "console/terminal/core/keys.h"
#include "console/terminal/core/replies.h"

namespace {

struct Decoding {
  const EditingChars& chars;
  std::vector<InputEvent>& events;
};

// A reply wherever it comes; an 8-bit sequence nothing else, but for the
// Linux console's F1-F5 (CSI [ and a letter), taken as keys in that form
// too.
bool take(void* context, const InputPiece& piece) {
  Decoding& decoding = *static_cast<Decoding*>(context);
  if (piece.kind == InputPiece::Kind::csi || piece.kind == InputPiece::Kind::string) {
    if (takeReply(piece, decoding.events)) {
      return true;
    }
    if (piece.eightBit && piece.bytes != "[") {
      return false;
    }
  }
  return takeKey(piece, decoding.chars, decoding.events);
}

}  // namespace

void decodeInput(InputDecoder& decoder, std::string_view bytes, std::vector<InputEvent>& events) {
  Decoding decoding{decoder.chars, events};
  readInput(decoder, bytes, PieceTaker{take, &decoding});
}

bool awaitsEscapeEnd(const InputDecoder& decoder) {
  return awaitsPause(decoder);
}

void decodeEscapeAlone(InputDecoder& decoder, std::vector<InputEvent>& events) {
  Decoding decoding{decoder.chars, events};
  readPause(decoder, PieceTaker{take, &decoding});
}
