// SPDX-License-Identifier: MIT
#include "console/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/terminal/terminal.h"

namespace {

// The reason a read or write failed, never 0.
int failureReason() {
  // An `error` of 0 stands for no failure, so one that left errno at 0 is kept as EIO.
  return errno != 0 ? errno : EIO;
}

}  // namespace

StandardInput::StandardInput() {
  standard_streams_detail::input = this;
}

StandardInput::~StandardInput() {
  // An object built later has taken the place over, and stays registered when this one goes.
  if (standard_streams_detail::input == this) {
    standard_streams_detail::input = nullptr;
  }
}

// Called only when the buffer is used up.
StandardInput::int_type StandardInput::underflow() {
  // A failed read is final, even if the stream's state is cleared. The end of input leaves `error`
  // at 0, so a later call reads again.
  if (error != 0) {
    return traits_type::eof();
  }
  const long count = terminalRead(data_, kStandardBufferSize);
  if (count <= 0) {
    if (count < 0) {
      error = failureReason();
    }
    return traits_type::eof();
  }
  data_[count] = '\0';
  setg(data_, data_, data_ + count);
  return traits_type::to_int_type(*gptr());
}

std::streamsize StandardInput::showmanyc() {
  return terminalInputReady() ? 1 : 0;
}

StandardOutput::StandardOutput() {
  setp(data_, data_ + kStandardBufferSize);
  standard_streams_detail::output = this;
}

// Text still buffered is not written here: it has to be flushed before.
StandardOutput::~StandardOutput() {
  if (standard_streams_detail::output == this) {
    standard_streams_detail::output = nullptr;
  }
}

void StandardOutput::fail() {
  error = failureReason();
  setp(data_, data_);
}

bool StandardOutput::writeBuffered() {
  if (error != 0) {
    return false;
  }
  const long size = pptr() - pbase();
  if (size > 0 && !terminalWrite(pbase(), size)) {
    fail();
    return false;
  }
  setp(data_, data_ + kStandardBufferSize);
  return true;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!writeBuffered()) {
    return traits_type::eof();
  }
  // The buffer is empty now, so one byte fits. An eof argument asks only for the write, and
  // not_eof turns it into a value that does not read as a failure.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize size) {
  // Most texts fit the space left: one copy.
  if (hasRoom(static_cast<std::size_t>(size))) {
    append(text, size);
    return size;
  }
  // What is buffered goes out first, to keep the order. With 65530 bytes held, a text of 10 does
  // not fit the 6 left: the 65530 are written and the 10 start the emptied buffer.
  if (!writeBuffered()) {
    return 0;
  }
  // Too large for the buffer: written as it is.
  if (size >= kStandardBufferSize) {
    if (!terminalWrite(text, static_cast<long>(size))) {
      fail();
      return 0;
    }
    return size;
  }
  append(text, size);
  return size;
}

void StandardOutput::append(const char* text, std::streamsize size) {
  std::memcpy(pptr(), text, static_cast<std::size_t>(size));
  pbump(static_cast<int>(size));
}

int StandardOutput::sync() {
  return writeBuffered() ? 0 : -1;
}

// Buffered text has not met a write error yet, so `out` is flushed before this call for a last
// failure to be reported.
int reportStreamErrors(const StandardInput& in, const StandardOutput& out) {
  if (out.error != 0) {
    std::fprintf(stderr, "velmora: cannot write standard output: %s\n", std::strerror(out.error));
    return 1;
  }
  if (in.error != 0) {
    std::fprintf(stderr, "velmora: cannot read standard input: %s\n", std::strerror(in.error));
    return 1;
  }
  return 0;
}
