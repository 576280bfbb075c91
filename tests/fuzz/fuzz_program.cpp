// SPDX-License-Identifier: MIT
// Runs the whole program on arbitrary input bytes, in-process, and checks
// what is cheap to check of its output. Linked with the recording terminal,
// whose markers show every colour change, and whose descriptors are strings.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "console/standard_streams.h"
#include "console/terminal/terminal_fake.h"
#include "program.h"

namespace {

void fail(const char* what, std::string_view output, std::size_t at) {
  const std::size_t from = at > 80 ? at - 80 : 0;
  std::fprintf(stderr, "invariant broken: %s at byte %zu: ...%.*s...\n", what, at,
               static_cast<int>(std::min<std::size_t>(160, output.size() - from)),
               output.data() + from);
  std::abort();
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Every rejection message opens with the alert prefix and ends, on the same
// line, with "Try again: ".
void checkRejections(std::string_view output) {
  for (std::size_t at = output.find('\a'); at != std::string_view::npos;
       at = output.find('\a', at + 1)) {
    if (!startsWith(output.substr(at), "\a\t ")) {
      fail("bell without the alert prefix", output, at);
    }
    const std::size_t end = output.find("Try again: ", at);
    if (end == std::string_view::npos ||
        output.substr(at, end - at).find('\n') != std::string_view::npos) {
      fail("rejection message not ending in \"Try again: \"", output, at);
    }
  }
}

// The colours change only when the mode does: the markers alternate, the
// first is the normal mode and the title follows it.
void checkColours(std::string_view output) {
  if (!startsWith(output, "<normal><title>")) {
    fail("run does not start with the normal colours and the title", output, 0);
  }
  std::string_view last;
  for (std::size_t at = output.find('<'); at != std::string_view::npos;
       at = output.find('<', at + 1)) {
    for (std::string_view marker : {"<normal>", "<alert>"}) {
      if (startsWith(output.substr(at), marker)) {
        if (marker == last) {
          fail("colour mode set twice in a row", output, at);
        }
        last = marker;
      }
    }
  }
}

void checkLogicalSizes(std::string_view output) {
  constexpr std::string_view kLogical = "    Logical size is: ";
  for (std::size_t at = output.find(kLogical); at != std::string_view::npos;
       at = output.find(kLogical, at + 1)) {
    const int size = std::atoi(std::string(output.substr(at + kLogical.size(), 3)).c_str());
    if (size < 0 || size > 30) {
      fail("logical size out of range", output, at);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The program's own buffers over fake descriptors. The input's length
  // picks how many bytes a read returns, whether a read may wait, and
  // whether the input ends in a read error, so that every buffer boundary
  // and both ways of ending are met.
  FakeDescriptors& fake = fakeDescriptors();
  fake = FakeDescriptors{};
  fake.input.assign(reinterpret_cast<const char*>(data), size);
  fake.readChunk = static_cast<long>(size % 13) + 1;
  fake.inputReady = size % 2 == 0;
  fake.readError = size % 3 == 0 ? EIO : 0;
  auto inputBuffer = std::make_unique<StandardInput>();
  auto outputBuffer = std::make_unique<StandardOutput>();
  std::istream in(inputBuffer.get());
  std::ostream out(outputBuffer.get());
  runProgram(in, out);
  if (!fake.input.empty()) {
    fail("run ended before its input", fake.written, fake.written.size());
  }
  const std::string& output = fake.written;

  // The run reached the end of input and gave the console back.
  constexpr std::string_view kEnding = "\n<restore>";
  if (output.size() < kEnding.size() ||
      output.compare(output.size() - kEnding.size(), kEnding.size(), kEnding) != 0) {
    fail("run did not end at the end of input", output, output.size());
  }
  checkRejections(output);
  checkColours(output);
  checkLogicalSizes(output);
  return 0;
}
