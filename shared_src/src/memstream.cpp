/*
 * These streams work on plain memory: reading runs over bytes the caller must keep alive, while
 * writing fills a malloc block that grows on demand and can be handed over by detach. The stream
 * classes only install their buffers, which do the work. Strings go through as a 32-bit count
 * followed by their bytes, so writeString and readString must agree on that layout.
 */
#include "wox/memstream.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace wox {

namespace {
constexpr unsigned kFirstGrowth = 1024;
}

imemstreambuf::imemstreambuf() : start_(nullptr), size_(0) {}

imemstreambuf::imemstreambuf(const char* data, unsigned size) : start_(data), size_(data ? size : 0) {
  char* begin = const_cast<char*>(start_);  // the get area is never written through
  setg(begin, begin, begin + size_);
}

// Ignores its arguments and moves nothing, so it only serves tellg: after 4 bytes have been read
// it returns 4.
imemstreambuf::pos_type imemstreambuf::seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) {
  return pos_type(static_cast<off_type>(gptr() - eback()));
}

imemstreambuf::pos_type imemstreambuf::seekpos(pos_type, std::ios_base::openmode) {
  return pos_type(off_type(-1));
}

// The base is built before buffer_, so it starts with null and a bad state, which rdbuf then
// clears.
imemstream::imemstream() : std::istream(nullptr) { rdbuf(&buffer_); }

imemstream::imemstream(const char* data, unsigned size) : std::istream(nullptr), buffer_(data, size) {
  rdbuf(&buffer_);
}

omemstreambuf::omemstreambuf(int initialSize) : buffer_(nullptr), length_(0) {
  if (initialSize > 0) {
    buffer_ = static_cast<char*>(std::malloc(static_cast<unsigned>(initialSize)));
    if (buffer_) length_ = static_cast<unsigned>(initialSize);
  }
  setp(buffer_, buffer_ + length_);
}

omemstreambuf::~omemstreambuf() { std::free(buffer_); }

// The caller takes over the block and must release it with free. It is null if nothing was ever
// allocated, and a later write starts a new block.
char* omemstreambuf::detach(unsigned& size) {
  size = static_cast<unsigned>(pptr() - pbase());
  char* detached = buffer_;
  buffer_ = nullptr;
  length_ = 0;
  setp(nullptr, nullptr);
  return detached;
}

omemstreambuf::int_type omemstreambuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // Taken before the block changes, because setp moves the write position back to the start.
  const unsigned used = static_cast<unsigned>(pptr() - pbase());
  const unsigned newLength = buffer_ ? length_ * 2 : kFirstGrowth;
  if (newLength <= length_) return traits_type::eof();  // the length would wrap
  char* grown = static_cast<char*>(std::realloc(buffer_, newLength));
  // A failed realloc leaves the old block intact, so its bytes can still be copied, and they stay
  // in place if malloc fails too.
  if (!grown) {
    grown = static_cast<char*>(std::malloc(newLength));
    if (!grown) return traits_type::eof();
    if (buffer_) std::memcpy(grown, buffer_, used);
    std::free(buffer_);
  }
  buffer_ = grown;
  length_ = newLength;
  setp(buffer_, buffer_ + length_);
  pbump(static_cast<int>(used));
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

omemstream::omemstream(int initialSize) : std::ostream(nullptr), buffer_(initialSize) { rdbuf(&buffer_); }

char* omemstream::detach(unsigned& size) { return buffer_.detach(size); }

void writeString(std::ostream& out, const std::string& s) {
  const std::uint32_t count = static_cast<std::uint32_t>(s.size());
  writeValue(out, count);
  if (count != 0) out.write(s.data(), count);
}

void readString(std::istream& in, std::string& s) {
  std::uint32_t count = 0;
  readValue(in, count);
  if (!in) count = 0;
  if (count == 0) {
    s.clear();
    return;
  }
  // The count comes from the sender: memory grows only with the bytes that really arrive.
  constexpr std::size_t kChunk = 64 * 1024;
  std::string result;
  for (std::size_t left = count; left > 0;) {
    const std::size_t want = std::min(left, kChunk);
    const std::size_t start = result.size();
    result.resize(start + want);
    in.read(&result[start], static_cast<std::streamsize>(want));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    result.resize(start + got);
    // With a count of 100000 but only 70000 bytes left, the second pass wants 34464 and gets 4464.
    // The loop ends, s keeps the 70000 bytes and the stream is in a failed state.
    if (got < want) break;
    left -= got;
  }
  s.swap(result);
}

}  // namespace wox
