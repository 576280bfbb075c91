// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks how readCommandLine turns arguments into a status and text, with string streams in place
// of the console. No status means that the dialogue is to run, 0 goes with an answer on the first
// stream, 2 with a rejected argument and 1 with output that cannot be written. The table of cases
// covers the choice between running, answering and rejecting; the tests after it cover the
// escaping of single bytes and the texts of the answers. Two helpers build the expected
// rejections, so that their wording stands in one place.
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<int> status;
  std::string outStart;  // the whole output when empty
  std::string err;
};

// `quoted` comes with its quotes and escapes in place, so that each case spells out the exact text
// expected.
std::string rejected(const std::string& quoted) {
  return "velmora: unrecognised argument " + quoted + "\nTry 'velmora --help'.\n";
}

// Takes the option bare and adds the quotes. It is the first argument that is named: `--version
// --help` blames `--version`.
std::string notAlone(const std::string& option) {
  return "velmora: '" + option + "' must be the only argument\nTry 'velmora --help'.\n";
}

class ReadCommandLine : public testing::TestWithParam<Case> {};

TEST_P(ReadCommandLine, RunsOrAnswers) {
  const Case& c = GetParam();
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(readCommandLine(c.arguments, out, err), c.status);
  // An empty prefix would match any output, so here the whole text is compared.
  if (c.outStart.empty()) {
    EXPECT_EQ(out.str(), "");
  } else {
    EXPECT_EQ(out.str().substr(0, c.outStart.size()), c.outStart);
  }
  EXPECT_EQ(err.str(), c.err);
}

// The function at the end names each test after its case, so `name` must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReadCommandLine,
    testing::Values(
        Case{"NoneRunsTheDialogue", {}, std::nullopt, "", ""},
        Case{"Help", {"--help"}, 0, "Usage: velmora\n", ""},
        Case{"Version", {"--version"}, 0, "velmora ", ""},
        Case{"UnknownShortOption", {"-x"}, 2, "", rejected("'-x'")},
        Case{"ShortHelpIsNotAnOption", {"-h"}, 2, "", rejected("'-h'")},
        Case{"AbbreviationIsNotTheOption", {"--hel"}, 2, "", rejected("'--hel'")},
        Case{"OptionWithAValue", {"--help=yes"}, 2, "", rejected("'--help=yes'")},
        Case{"OptionInCapitals", {"--HELP"}, 2, "", rejected("'--HELP'")},
        Case{"OperandsNameTheFirst", {"extra", "args"}, 2, "", rejected("'extra'")},
        Case{"SecondArgumentAfterHelp", {"--help", "x"}, 2, "", notAlone("--help")},
        Case{"HelpAfterVersion", {"--version", "--help"}, 2, "", notAlone("--version")},
        Case{"VersionAfterHelp", {"--help", "--version"}, 2, "", notAlone("--help")},
        Case{"HelpAfterAnUnknown", {"-x", "--help"}, 2, "", rejected("'-x'")},
        Case{"SingleDash", {"-"}, 2, "", rejected("'-'")},
        Case{"DoubleDash", {"--"}, 2, "", rejected("'--'")},
        Case{"DoubleDashBeforeHelp", {"--", "--help"}, 2, "", rejected("'--'")},
        Case{"EmptyArgument", {""}, 2, "", rejected("''")},
        // A line end or an escape sequence in the argument must not reach
        // the terminal as such.
        Case{"ControlCharactersEscaped",
             {"a\nb\x1b[31m\x7f"},
             2,
             "",
             rejected("'a\\x0ab\\x1b[31m\\x7f'")},
        Case{"NonAsciiKept", {"\xc3\xa9t\xc3\xa9"}, 2, "", rejected("'\xc3\xa9t\xc3\xa9'")},
        Case{"SpacesKept", {" two  words "}, 2, "", rejected("' two  words '")}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

struct Byte {
  unsigned char byte;
  const char* written;
};

// Both sides of each edge of the escaped range: below the space, and the
// delete character, are escaped; the space, the tilde and bytes above the
// delete character are written as they are.
TEST(ReadCommandLineQuoting, EscapedRangeEdges) {
  const Byte cases[] = {
      {0x00, "\\x00"}, {0x01, "\\x01"}, {0x09, "\\x09"}, {0x0a, "\\x0a"}, {0x0f, "\\x0f"},
      {0x10, "\\x10"}, {0x1f, "\\x1f"}, {0x20, " "},     {0x21, "!"},     {0x7e, "~"},
      {0x7f, "\\x7f"}, {0x80, "\x80"},  {0x9b, "\x9b"},  {0xff, "\xff"},
  };
  for (const Byte& c : cases) {
    // Appended as a char, the byte 0x00 stays inside the string instead of ending it; the letters
    // on both sides show whether anything after it was lost.
    const std::string argument = std::string("a") + static_cast<char>(c.byte) + "b";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(readCommandLine({argument}, out, err), 2);
    // `written` is joined at run time: in a single literal, the b after `\x80` would be read as
    // another hex digit.
    EXPECT_EQ(err.str(), rejected(std::string("'a") + c.written + "b'"))
        << "byte " << static_cast<int>(c.byte);
    EXPECT_EQ(out.str(), "");
  }
}

// A wrong status is reported here but does not stop the caller, which still gets the text.
std::string answer(const std::string& option) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(readCommandLine({option}, out, err), 0);
  return out.str();
}

// The recording terminal's lines stand for the platform's: how input ends,
// after the description, and the manual, last.
TEST(ReadCommandLineTexts, HelpFitsAStandardTerminalWithThePlatformsLines) {
  const std::string help = answer("--help");
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
  }
  // One search across the end of the description, the input line and the first option fixes their
  // order; the next search starts from here, so `--version` must come later.
  const std::size_t end = help.find("average score.\n\n<end of input>\n\n  --help ");
  EXPECT_NE(end, std::string::npos) << help;
  EXPECT_NE(help.find("--version", end), std::string::npos);
  const std::string last = "for a bad argument.\n\n<manual>\n";
  // Stops the test on a shorter text, for which the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(help.size(), last.size());
  EXPECT_EQ(help.substr(help.size() - last.size()), last);
}

TEST(ReadCommandLineTexts, VersionNamesTheReleaseAndTheLicence) {
  const std::string version = answer("--version");
  EXPECT_TRUE(std::regex_search(version, std::regex("^velmora [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version;
  EXPECT_NE(version.find("\nCopyright (c) 2026 The Velmora developers\n"), std::string::npos);
  EXPECT_NE(version.find("\nLicense: MIT"), std::string::npos);
}

TEST(ReadCommandLineTexts, UnwritableOutputIsAnError) {
  for (const char* option : {"--help", "--version"}) {
    std::ostringstream out;
    // With badbit set beforehand, every write to the stream fails.
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(readCommandLine({option}, out, err), 1) << option;
    // Searching backwards from position 0 can match only at the start, so 0 means that the message
    // begins this way.
    EXPECT_EQ(err.str().rfind("velmora: cannot write standard output", 0), 0u) << err.str();
    EXPECT_EQ(err.str().back(), '\n');
  }
}

}  // namespace
