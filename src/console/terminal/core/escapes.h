// SPDX-License-Identifier: MIT
// The escape sequences the program writes to a terminal, ECMA-48's and
// the xterm forms that common terminals take: each named once, and the
// ones that carry numbers built here. Plain text, the same on every
// platform; the constants can be written from a signal handler.
#pragma once

#include <string>
#include <string_view>

// Erasing: the rest of the row, and the rest of the screen, from the cursor;
// the whole screen.
inline constexpr std::string_view kEraseRight = "\x1b[K";
inline constexpr std::string_view kEraseBelow = "\x1b[J";
inline constexpr std::string_view kEraseScreen = "\x1b[2J";
// The cursor one row down, in its column.
inline constexpr std::string_view kCursorDown = "\x1b[B";
// The cursor to the screen's first row and column.
inline constexpr std::string_view kCursorHome = "\x1b[H";
// ESC 7 and ESC 8: the cursor's place, and its colours, saved and restored.
inline constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
inline constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";
// Asks where the cursor is: the terminal reports its row and column.
inline constexpr std::string_view kAskCursorPlace = "\x1b[6n";
// The alternate screen, which gives the main one back as it was.
inline constexpr std::string_view kAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kMainScreen = "\x1b[?1049l";
// The cursor's shape (DECSCUSR): a block, and the terminal's own.
inline constexpr std::string_view kBlockCursor = "\x1b[2 q";
inline constexpr std::string_view kOwnCursor = "\x1b[0 q";
// Reverse video on and off, the other colours left as they are.
inline constexpr std::string_view kReverseVideo = "\x1b[7m";
inline constexpr std::string_view kNoReverseVideo = "\x1b[27m";

// The cursor moved `count` rows or columns: `direction` 'A' up, 'B' down,
// 'C' right, 'D' left. Nothing for a count of 0 or less.
std::string cursorMove(int count, char direction);

// The cursor to `row` and `column`, each from 1.
std::string cursorTo(int row, int column);

// An operating system command: OSC `text` BEL.
std::string operatingSystemCommand(std::string_view text);
