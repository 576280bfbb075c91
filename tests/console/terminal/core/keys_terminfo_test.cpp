// SPDX-License-Identifier: MIT
// Every key string that the terminfo entries of common terminals give, as
// `infocmp` prints them, decoded: the editing keys as their keys (and, where
// an entry gives the keypad-mode SS3 form of a cursor key, its normal-mode
// CSI form too), every other key as no text at all. Skipped, with a
// message, where infocmp or the entries (Debian's ncurses-term) are absent.
#include <stdio.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/terminal/core/terminal_input.h"

namespace {

// Each name is put as it stands into the shell command that `keyStrings` runs, so it must be a
// plain word that the shell does not split or expand. A name that yields no key string is noted as
// absent. That is a failure when other names do have entries, and the test is skipped only when
// all are absent.
const char* const kTerminals[] = {"xterm",     "rxvt-unicode", "rxvt",    "linux", "screen",
                                  "tmux",      "st",           "konsole", "vte",   "kitty",
                                  "alacritty", "mlterm",       "putty",   "gnome", "Eterm"};

// Both fields are compared for an editing key, so `functionKey` must be right for keys that are no
// function key too: 0 for them, and 7 for `kf55`, whose kind is `forgetHistory` and not
// `function`.
struct Expected {
  InputKind kind;
  int functionKey;
};

// The capabilities of the keys that edit, and what each is.
const std::map<std::string, Expected>& editingKeys() {
  // Built at the first call and returned by reference, so the iterator of one call's `find` can be
  // compared with the `end()` of another call. Returned by value, they would belong to different
  // maps.
  static const std::map<std::string, Expected> keys = {
      {"kcub1", {InputKind::left, 0}},        {"kcuf1", {InputKind::right, 0}},
      {"kcuu1", {InputKind::up, 0}},          {"kcud1", {InputKind::down, 0}},
      {"khome", {InputKind::home, 0}},        {"kend", {InputKind::end, 0}},
      {"kfnd", {InputKind::home, 0}},         {"kslt", {InputKind::end, 0}},
      {"kdch1", {InputKind::deleteKey, 0}},   {"kich1", {InputKind::insert, 0}},
      {"kpp", {InputKind::pageUp, 0}},        {"knp", {InputKind::pageDown, 0}},
      {"kbs", {InputKind::backspace, 0}},     {"kent", {InputKind::enter, 0}},
      {"kLFT5", {InputKind::wordLeft, 0}},    {"kRIT5", {InputKind::wordRight, 0}},
      {"kLFT3", {InputKind::wordLeft, 0}},    {"kRIT3", {InputKind::wordRight, 0}},
      {"kHOM5", {InputKind::killToStart, 0}}, {"kEND5", {InputKind::killToEnd, 0}},
      {"kPRV", {InputKind::pageUp, 0}},       {"kNXT", {InputKind::pageDown, 0}},
      {"kf1", {InputKind::function, 1}},      {"kf2", {InputKind::function, 2}},
      {"kf3", {InputKind::function, 3}},      {"kf4", {InputKind::function, 4}},
      {"kf5", {InputKind::function, 5}},      {"kf6", {InputKind::function, 6}},
      {"kf7", {InputKind::function, 7}},      {"kf8", {InputKind::function, 8}},
      {"kf9", {InputKind::function, 9}},      {"kf55", {InputKind::forgetHistory, 7}},
  };
  return keys;
}

// A string capability's value as terminfo writes it.
std::string unescape(const std::string& value) {
  std::string bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A caret keeps the low five bits of the next character: "^H" is 0x48 & 0x1f = 0x08. "^?"
    // would give 0x1f by that rule, so DEL is a case of its own. A caret that ends the value has
    // nothing to change and is kept as text.
    if (c == '^' && i + 1 < value.size()) {
      const char next = value[++i];
      bytes += next == '?' ? '\x7f' : static_cast<char>(next & 0x1f);
    } else if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      switch (next) {
        case 'E':
        case 'e':
          bytes += '\x1b';
          break;
        case 's':
          bytes += ' ';
          break;
        case 'n':
          bytes += '\n';
          break;
        case 'r':
          bytes += '\r';
          break;
        case 't':
          bytes += '\t';
          break;
        case 'b':
          bytes += '\b';
          break;
        default:
          // An octal escape is taken as three characters: for "\177", `i` is at the '1', "177"
          // read in base 8 is 127, and `i += 2` leaves the last digit for the loop's own step. The
          // size test makes sure that three characters are there.
          if (next >= '0' && next <= '7' && i + 2 < value.size()) {
            bytes += static_cast<char>(std::stoi(value.substr(i, 3), nullptr, 8));
            i += 2;
          } else {
            // Any other escaped character stands for itself: "\," is a comma and a doubled
            // backslash is one.
            bytes += next;
          }
      }
    } else {
      bytes += c;
    }
  }
  return bytes;
}

// The key capabilities of `terminal`'s entry, by name; empty when there is
// no entry or no infocmp.
std::map<std::string, std::string> keyStrings(const std::string& terminal) {
  std::map<std::string, std::string> keys;
  // `-1` prints one capability a line, which the loop below relies on, and `-x` adds the extended
  // names such as `kLFT5`. With its error output dropped, an unknown terminal just gives no lines,
  // and so an empty map.
  const std::string command = "infocmp -1 -x " + terminal + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return keys;
  }
  char line[1024];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    const std::size_t start = text.find_first_not_of(" \t");
    const std::size_t equals = text.find('=');
    // Only a string capability has a '=', so flags and numbers are passed over, and so is an
    // entry's line of names, even one that starts with 'k' as konsole's does.
    if (start == std::string::npos || equals == std::string::npos || text[start] != 'k') {
      continue;
    }
    std::string value = text.substr(equals + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == ',')) {
      value.pop_back();
    }
    keys[text.substr(start, equals - start)] = unescape(value);
  }
  pclose(pipe);
  return keys;
}

// `ended` tells whether the bytes made up whole keys. `decodeEscapeAlone` is not called here,
// since it would settle a sequence left open and hide that the decoder was still waiting for more.
std::vector<InputEvent> decoded(const std::string& bytes, bool byteByByte, bool& ended) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  if (byteByByte) {
    for (char c : bytes) {
      decodeInput(decoder, std::string(1, c), events);
    }
  } else {
    decodeInput(decoder, bytes, events);
  }
  ended = !awaitsEscapeEnd(decoder) && decoder.state == InputDecoder::State::ground;
  return events;
}

TEST(TerminfoKeys, EveryKeyStringOfEveryEntry) {
  std::size_t checked = 0;
  std::vector<std::string> absent;
  for (const char* terminal : kTerminals) {
    const std::map<std::string, std::string> keys = keyStrings(terminal);
    if (keys.empty()) {
      absent.push_back(terminal);
      continue;
    }
    for (const auto& [name, value] : keys) {
      if (name == "kmous") {
        continue;  // the start of a mouse report, no key
      }
      std::vector<std::string> forms = {value};
      const auto key = editingKeys().find(name);
      // A three-byte SS3 form such as "\x1bOA" is tried as "\x1b[A" as well: `substr(2)` keeps the
      // final letter. Only arrows, Home and End qualify, so "\x1bOP" of F1 gets no second form.
      if (key != editingKeys().end() && value.size() == 3 && value.compare(0, 2, "\x1bO") == 0 &&
          std::string("ABCDHF").find(value[2]) != std::string::npos) {
        forms.push_back("\x1b[" + value.substr(2));
      }
      for (const std::string& form : forms) {
        // A read can cut a sequence anywhere, so the decoder must come to the same key when its
        // state is carried over from one byte to the next.
        for (bool byteByByte : {false, true}) {
          SCOPED_TRACE(std::string(terminal) + " " + name + (byteByByte ? " byte by byte" : ""));
          bool ended = false;
          const std::vector<InputEvent> events = decoded(form, byteByByte, ended);
          EXPECT_TRUE(ended);
          if (key != editingKeys().end()) {
            // Fatal, because the next lines read `events[0]`.
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].kind, key->second.kind);
            EXPECT_EQ(events[0].functionKey, key->second.functionKey);
          } else {
            EXPECT_LE(events.size(), 1u);
            for (const InputEvent& event : events) {
              // A keypad operator is its character; nothing else is text.
              if (event.kind == InputKind::text) {
                EXPECT_EQ(name.compare(0, 2, "kp"), 0);
                EXPECT_NE(std::string("+-*/.,").find(event.text), std::string::npos);
              }
              // An escape event would mean that the sequence was broken up after its first byte,
              // and in the line editor Escape clears the answer.
              EXPECT_NE(event.kind, InputKind::escape);
            }
          }
          ++checked;
        }
      }
    }
  }
  if (absent.size() == std::size(kTerminals)) {
    GTEST_SKIP() << "no terminfo entries: infocmp and ncurses-term are needed";
  }
  for (const std::string& terminal : absent) {
    ADD_FAILURE() << "no terminfo entry for " << terminal << " (ncurses-term)";
  }
  // Counts every form once for each way of decoding it. Without a lower bound, the test would pass
  // if hardly any line of infocmp's output were understood.
  EXPECT_GT(checked, 1000u);
}

}  // namespace
