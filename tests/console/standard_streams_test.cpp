// SPDX-License-Identifier: MIT
#include "console/standard_streams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "console/terminal_fake.h"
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
