// SPDX-License-Identifier: MIT
// Standard input and output through buffers of the program's own, over the
// process's descriptors: the same system calls on every standard library,
// and every failure kept for the end of the run.
//
// These derive from std::streambuf because that is how a std::istream or
// std::ostream is given a source or a sink; the format state stays the
// stream's own.
#pragma once

#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>

inline constexpr long kStandardBufferSize = 1 << 16;

// Standard input. A failed read ends the input as its end does; `error`
// keeps its errno.
struct StandardInput : std::streambuf {
  StandardInput();
  ~StandardInput() override;
  int error = 0;

  // The reader's fast path: the next buffered character, as an unsigned
  // char value, or -1 when the buffer is used up; the characters buffered,
  // and consuming `count` of them.
  int buffered() const { return gptr() < egptr() ? static_cast<unsigned char>(*gptr()) : -1; }
  const char* next() const { return gptr(); }
  // Once anything is buffered, the byte at the end of it is a NUL that is
  // not input, so that a scan can stop there without a bound check.
  const char* end() const { return egptr(); }
  long available() const { return static_cast<long>(egptr() - gptr()); }
  void consume(long count) { gbump(static_cast<int>(count)); }

 protected:
  int_type underflow() override;
  // 1 when the next read would not wait, 0 when it may.
  std::streamsize showmanyc() override;

 private:
  char data_[kStandardBufferSize + 1];  // and the NUL after what was read
};

// Standard output, written in large blocks when flushed or full. After a
// failed write nothing more is written and every operation fails; `error`
// keeps its errno.
struct StandardOutput : std::streambuf {
  StandardOutput();
  ~StandardOutput() override;
  int error = 0;

  // The writers' fast path: copies `size` bytes when they fit the buffer
  // and no write has failed; false otherwise, for sputn to handle.
  bool tryAppend(const char* text, std::size_t size) {
    if (!hasRoom(size)) {
      return false;
    }
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return true;
  }

  // The same for a short text in a block of kBlock readable bytes: the copy
  // has a fixed size, which compiles to a few moves. The bytes past `size`
  // land past the end of what is written, and are overwritten later.
  template <std::size_t kBlock>
  bool tryAppendBlock(const char* block, std::size_t size) {
    if (!hasRoom(kBlock)) {
      return false;
    }
    std::memcpy(pptr(), block, kBlock);
    pbump(static_cast<int>(size));
    return true;
  }

  // Room for `size` bytes after what is buffered, to be filled in place and
  // then kept by commit; nullptr when they do not fit or a write has failed.
  char* room(std::size_t size) { return hasRoom(size) ? pptr() : nullptr; }
  void commit(std::size_t size) { pbump(static_cast<int>(size)); }

  // Writes what is buffered; false when a write fails (now or before).
  bool flushBuffer() { return writeBuffered(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  // `size` bytes fit the space left. A failed write leaves no space, so that
  // this one comparison also sends every later write to the checks of the
  // slow path.
  bool hasRoom(std::size_t size) const {
    return static_cast<std::ptrdiff_t>(size) <= epptr() - pptr();
  }
  bool writeBuffered();
  // Keeps the errno of a failed write, and leaves no space to write in.
  void fail();
  // Copies `size` bytes that fit the space left.
  void append(const char* text, std::streamsize size);
  char data_[kStandardBufferSize];
};

// The buffer behind `in` or `out` when it is the process's standard one,
// so that the reader and the writers can skip the stream's virtual calls;
// nullptr for any other stream.
namespace standard_streams_detail {
inline StandardInput* input = nullptr;
inline StandardOutput* output = nullptr;
}  // namespace standard_streams_detail

inline StandardInput* standardInputOf(std::istream& in) {
  StandardInput* const buffer = standard_streams_detail::input;
  return in.rdbuf() == buffer ? buffer : nullptr;
}

inline StandardOutput* standardOutputOf(std::ostream& out) {
  StandardOutput* const buffer = standard_streams_detail::output;
  return out.rdbuf() == buffer ? buffer : nullptr;
}

// out.flush(): for standard output, when the stream is good and tied to no
// other, as it is throughout a run, its buffer is written with no sentry;
// any other stream or state goes through the stream's own flush.
inline void flushOutput(std::ostream& out) {
  StandardOutput* const buffer = standardOutputOf(out);
  if (buffer != nullptr && out.good() && out.tie() == nullptr) {
    if (!buffer->flushBuffer()) {
      out.setstate(std::ios::badbit);
    }
    return;
  }
  out.flush();
}

// The exit status of a run that ended: 0, or 1 after writing one line to
// standard error for a failed write (first) or a failed read.
int reportStreamErrors(const StandardInput& in, const StandardOutput& out);
