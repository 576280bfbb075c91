// SPDX-License-Identifier: MIT
// Standard input and output through buffers of the program's own, over the
// process's descriptors: the same system calls on every standard library,
// and every failure kept for the end of the run.
//
// These derive from std::streambuf because that is how a std::istream or
// std::ostream is given a source or a sink; the format state stays the
// stream's own.
#pragma once

#include <streambuf>

inline constexpr long kStandardBufferSize = 1 << 16;

// Standard input. A failed read ends the input as its end does; `error`
// keeps its errno.
struct StandardInput : std::streambuf {
  int error = 0;

 protected:
  int_type underflow() override;
  // 1 when the next read would not wait, 0 when it may.
  std::streamsize showmanyc() override;

 private:
  char data_[kStandardBufferSize];
};

// Standard output, written in large blocks when flushed or full. After a
// failed write nothing more is written and every operation fails; `error`
// keeps its errno.
struct StandardOutput : std::streambuf {
  StandardOutput();
  int error = 0;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  bool writeBuffered();
  // Copies `size` bytes that fit the space left.
  void append(const char* text, std::streamsize size);
  char data_[kStandardBufferSize];
};

// The exit status of a run that ended: 0, or 1 after writing one line to
// standard error for a failed write (first) or a failed read.
int reportStreamErrors(const StandardInput& in, const StandardOutput& out);
