// SPDX-License-Identifier: MIT
#include "console/standard_streams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iomanip>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "console/number_format.h"
#include "console/terminal/terminal_fake.h"
#include "console/text_output.h"
#include "program.h"

namespace {

// Fresh buffers over fresh fake descriptors. The buffers are large, so they
// live on the heap.
class StandardStreams : public testing::Test {
 protected:
  void SetUp() override { fakeDescriptors() = FakeDescriptors{}; }

  // The exit status and what is written on standard error at the end.
  std::pair<int, std::string> report() {
    testing::internal::CaptureStderr();
    const int status = reportStreamErrors(*inputBuffer, *outputBuffer);
    return {status, testing::internal::GetCapturedStderr()};
  }

  FakeDescriptors& fake = fakeDescriptors();
  std::unique_ptr<StandardInput> inputBuffer = std::make_unique<StandardInput>();
  std::unique_ptr<StandardOutput> outputBuffer = std::make_unique<StandardOutput>();
  std::istream in{inputBuffer.get()};
  std::ostream out{outputBuffer.get()};
};

TEST_F(StandardStreams, OutputIsWrittenInOneBlockWhenFlushed) {
  out << "one " << 2 << " three";
  EXPECT_TRUE(fake.writes.empty());
  out.flush();
  EXPECT_EQ(fake.written, "one 2 three");
  EXPECT_EQ(fake.writes, std::vector<long>{11});
  out.flush();  // nothing buffered: no write
  EXPECT_EQ(fake.writes.size(), 1u);
}

TEST_F(StandardStreams, TextLargerThanTheBufferKeepsItsOrder) {
  const std::string large(kStandardBufferSize + 10, 'x');
  out << "head";
  out << large;
  out << "tail";
  out.flush();
  EXPECT_EQ(fake.written, "head" + large + "tail");
  EXPECT_EQ(fake.writes, (std::vector<long>{4, kStandardBufferSize + 10, 4}));
}

TEST_F(StandardStreams, FullBufferIsWrittenAndFillingGoesOn) {
  const std::string text(kStandardBufferSize - 1, 'y');
  out << text << "ab";
  EXPECT_EQ(fake.writes, std::vector<long>{kStandardBufferSize - 1});
  out.flush();
  EXPECT_EQ(fake.written, text + "ab");
}

TEST_F(StandardStreams, ExactlyFullBufferWaitsThenMakesRoom) {
  const std::string text(kStandardBufferSize - 1, 'y');
  out << text << "a";  // fills the buffer to its last byte
  EXPECT_TRUE(fake.writes.empty());
  out.put('b');  // one byte more: the full buffer goes first
  EXPECT_EQ(fake.writes, std::vector<long>{kStandardBufferSize});
  out.flush();
  EXPECT_EQ(fake.written, text + "ab");
}

TEST_F(StandardStreams, TextOfTheBufferSizeGoesStraightOut) {
  const std::string text(kStandardBufferSize, 'x');
  out << "head" << text;
  EXPECT_EQ(fake.writes, (std::vector<long>{4, kStandardBufferSize}));
  EXPECT_EQ(fake.written, "head" + text);
}

TEST_F(StandardStreams, FailedWriteIsKeptAndNothingMoreIsTried) {
  fake.writeError = ENOSPC;
  out << "lost";
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(outputBuffer->error, ENOSPC);
  out.clear();
  out << std::string(kStandardBufferSize * 2, 'z');
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(fake.writes.size(), 1u);

  EXPECT_EQ(
      report(),
      std::make_pair(
          1, std::string("velmora: cannot write standard output: No space left on device\n")));
}

// Every way of writing to the stream, on a device that fails: the operation
// whose write failed marks the stream bad at once, not a later flush; nothing
// more is tried after it; the failure is reported at the end.
struct WriteCase {
  const char* name;
  std::function<void(std::ostream&)> write;
  bool flushes = false;
};

class StreamsFailingWrite : public StandardStreams,
                            public testing::WithParamInterface<WriteCase> {};

constexpr long kAlmostFull = kStandardBufferSize - 10;

TEST_P(StreamsFailingWrite, StreamIsBadFromTheWriteThatFailed) {
  const WriteCase& c = GetParam();
  std::ostringstream probe;
  c.write(probe);
  const long bytes = static_cast<long>(probe.str().size());
  // A device that takes nothing, and one that takes the bytes buffered
  // before the operation but nothing after them.
  for (long limit : {0L, kAlmostFull}) {
    SCOPED_TRACE("the device takes " + std::to_string(limit) + " bytes");
    fake = FakeDescriptors{};
    auto buffer = std::make_unique<StandardOutput>();
    std::ostream stream(buffer.get());
    stream << std::string(kAlmostFull, 'p');
    ASSERT_TRUE(fake.writes.empty());
    fake.writeLimit = limit;
    c.write(stream);
    // Whatever the buffer holds back, it holds no more than its size.
    const long pending = kAlmostFull + bytes;
    if ((c.flushes && pending > limit) || pending - kStandardBufferSize > limit) {
      EXPECT_EQ(fake.failedWrites, 1);
    }
    EXPECT_EQ(stream.bad(), fake.failedWrites > 0);

    // Whether or not it had to write, the rest is lost once flushed.
    const std::size_t tries = fake.writes.size();
    const bool failed = fake.failedWrites > 0;
    stream.clear();
    stream << "more" << std::string(kStandardBufferSize + 1, 'm') << std::flush;
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ(fake.failedWrites, 1);
    if (failed) {
      EXPECT_EQ(fake.writes.size(), tries);  // nothing tried after the failure
    }
    EXPECT_EQ(fake.written, std::string(static_cast<std::size_t>(limit), 'p'));
    EXPECT_EQ(buffer->error, ENOSPC);
    testing::internal::CaptureStderr();
    EXPECT_EQ(reportStreamErrors(*inputBuffer, *buffer), 1);
    testing::internal::GetCapturedStderr();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, StreamsFailingWrite,
    testing::Values(
        WriteCase{"TextPastTheSpaceLeft", [](std::ostream& o) { o << std::string(11, 't'); }},
        WriteCase{"TextOfTheSpaceLeft", [](std::ostream& o) { o << std::string(10, 't'); }},
        WriteCase{"TextOfTheBufferSize",
                  [](std::ostream& o) { o << std::string(kStandardBufferSize, 't'); }},
        WriteCase{"TextLargerThanTheBuffer",
                  [](std::ostream& o) { o << std::string(kStandardBufferSize + 1, 't'); }},
        WriteCase{"TextOfTwoBuffers",
                  [](std::ostream& o) { o << std::string(2 * kStandardBufferSize + 3, 't'); }},
        WriteCase{"BlockWrite", [](std::ostream& o) { o.write("0123456789abcdef", 16); }},
        WriteCase{"CharactersOneByOne",
                  [](std::ostream& o) {
                    for (int i = 0; i < 11; ++i) {
                      o.put('c');
                    }
                  }},
        WriteCase{"WrittenText", [](std::ostream& o) { writeText(o, std::string(11, 'w')); }},
        WriteCase{"WrittenTextLargerThanTheBuffer",
                  [](std::ostream& o) { writeText(o, std::string(kStandardBufferSize + 5, 'w')); }},
        WriteCase{"WrittenIntegers",
                  [](std::ostream& o) {
                    writeInteger(o, 1234567890);
                    writeInteger(o, 1234567890);
                  }},
        WriteCase{"NumberInAWideField",
                  [](std::ostream& o) {
                    o << std::fixed << std::setprecision(3);
                    o.width(40);
                    writeNumber(o, 95.5);
                  }},
        WriteCase{"NumberInAFieldWiderThanTheBuffer",
                  [](std::ostream& o) {
                    o.width(kStandardBufferSize + 1);
                    writeNumber(o, 1.0);
                  }},
        WriteCase{"NumberByTheStream", [](std::ostream& o) { o << std::setw(40) << 7.25; }},
        WriteCase{"Flush", [](std::ostream& o) { o << std::flush; }, true},
        WriteCase{"LineEnd", [](std::ostream& o) { o << std::endl; }, true}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// A device that fills up after `limit` bytes: the bytes before the limit
// arrive once each and in order, the write that reaches it fails, and nothing
// is tried after it.
class StreamsFillingDevice : public StandardStreams, public testing::WithParamInterface<long> {};

TEST_P(StreamsFillingDevice, BytesUpToTheLimitArriveOnce) {
  const long limit = GetParam();
  fake.writeLimit = limit;
  // The stream is bad from the operation whose write failed.
  const auto check = [&] { ASSERT_EQ(out.bad(), fake.failedWrites > 0); };
  // Pieces of many sizes, each byte telling its place, some larger than the
  // buffer.
  std::string sent;
  for (long size : {7L, kStandardBufferSize - 3, 5L, kStandardBufferSize + 9, 1L, 300L,
                    2 * kStandardBufferSize, 11L}) {
    std::string piece;
    for (long i = 0; i < size; ++i) {
      piece += static_cast<char>('a' + (sent.size() + piece.size()) % 23);
    }
    out << piece;
    check();
    sent += piece;
    out << std::flush;  // with and without
    check();
    if (size % 2 == 0) {
      out.put('\n');
      check();
      sent += '\n';
    }
  }
  out.flush();
  check();
  ASSERT_LT(limit, static_cast<long>(sent.size()));
  EXPECT_EQ(fake.written.size(), static_cast<std::size_t>(limit));
  EXPECT_EQ(fake.written, sent.substr(0, static_cast<std::size_t>(limit)));
  EXPECT_TRUE(out.bad());
  const std::size_t tries = fake.writes.size();
  out.clear();
  out << "after" << std::flush;
  EXPECT_EQ(fake.writes.size(), tries);
  EXPECT_EQ(report(), std::make_pair(1, std::string("velmora: cannot write standard output: "
                                                    "No space left on device\n")));
}

INSTANTIATE_TEST_SUITE_P(Limits, StreamsFillingDevice,
                         testing::Values(0L, 1L, 6L, 7L, 8L, kStandardBufferSize - 1,
                                         kStandardBufferSize, kStandardBufferSize + 1,
                                         2 * kStandardBufferSize + 20, 3 * kStandardBufferSize));

TEST_F(StandardStreams, InputComesInChunksUntilItsEnd) {
  fake.input = "abcdef";
  fake.readChunk = 4;
  std::string read;
  for (char c; in.get(c);) {
    read += c;
  }
  EXPECT_EQ(read, "abcdef");
  EXPECT_EQ(inputBuffer->error, 0);
  EXPECT_EQ(reportStreamErrors(*inputBuffer, *outputBuffer), 0);
}

TEST_F(StandardStreams, FailedReadEndsTheInputAndIsKept) {
  fake.input = "12";
  fake.readError = EISDIR;
  std::string read;
  for (char c; in.get(c);) {
    read += c;
  }
  EXPECT_EQ(read, "12");
  in.clear();
  EXPECT_EQ(in.get(), std::char_traits<char>::eof());
  EXPECT_EQ(fake.readCalls, 2);  // the failure is not retried

  EXPECT_EQ(report(), std::make_pair(
                          1, std::string("velmora: cannot read standard input: Is a directory\n")));
}

TEST_F(StandardStreams, FailedReadOfTheLowestErrorNumberIsReported) {
  fake.readError = EPERM;
  in.get();
  EXPECT_EQ(report(),
            std::make_pair(
                1, std::string("velmora: cannot read standard input: Operation not permitted\n")));
}

TEST_F(StandardStreams, WriteFailureWinsOverReadFailure) {
  fake.readError = EIO;
  fake.writeError = EBADF;
  in.get();
  out << "x" << std::flush;
  EXPECT_EQ(report(),
            std::make_pair(
                1, std::string("velmora: cannot write standard output: Bad file descriptor\n")));
}

// A whole run over the buffers.

std::string endlessAnswers() {
  std::string answers;
  for (int i = 0; i < 200000; ++i) {
    answers += "5\n";
  }
  return answers;
}

TEST_F(StandardStreams, RunEndsAtTheFirstReadAfterOutputFails) {
  fake.input = endlessAnswers();
  fake.readChunk = 64;
  fake.writeError = ENOSPC;
  runProgram(in, out);
  // The first write is the flush after the logical size of the first
  // (full) pass; the run stops reading right after it.
  EXPECT_EQ(fake.writes.size(), 1u);
  EXPECT_LE(fake.readCalls, 3);
}

TEST_F(StandardStreams, ReadyInputCostsNoFlush) {
  // Columns, a maximum, one score, the sentinel, per line: the flushes are
  // the four line ends that must flush, and the end of the run.
  fake.input = "8\n100\n90\n-1\n1\n";
  runProgram(in, out);
  EXPECT_EQ(fake.writes.size(), 5u);
  EXPECT_EQ(fake.written.substr(fake.written.size() - 10), "\n<restore>");
}

TEST_F(StandardStreams, InputThatMayWaitFlushesFirst) {
  fake.input = "8\n9\n";
  fake.readChunk = 2;  // one answer a read, each waited for
  fake.inputReady = false;
  runProgram(in, out);
  // Each question was written before its answer was read, and the end of
  // input after the first score's question.
  EXPECT_EQ(fake.readCalls, 3);
  ASSERT_EQ(fake.writes.size(), 4u);
  const std::string& text = fake.written;
  EXPECT_EQ(text.find("FIT in your screen? "), fake.writes[0] - 20);
  EXPECT_EQ(text.find("for this class? "), fake.writes[0] + fake.writes[1] - 16);
  EXPECT_EQ(text.find("student #1: "), fake.writes[0] + fake.writes[1] + fake.writes[2] - 12);
}

}  // namespace
