#pragma once
// Memory streams and the wire format of inter-process messages: little-endian integers, strings as a
// u32 byte count followed by the bytes.
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

namespace wox {

// Reads a byte range that the caller keeps alive; copies and frees nothing.
class imemstreambuf : public std::streambuf {
public:
  imemstreambuf();
  imemstreambuf(const char* data, unsigned size);

protected:
  // Every relative seek answers the bytes read so far and moves nothing; absolute seeks fail.
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
  const char* start_;
  unsigned size_;
};

class imemstream : public std::istream {
public:
  // No range: every read fails.
  imemstream();
  imemstream(const char* data, unsigned size);

private:
  imemstreambuf buffer_;
};

// Writes into a growing malloc'ed buffer that it owns until detached.
class omemstreambuf : public std::streambuf {
public:
  explicit omemstreambuf(int initialSize);
  ~omemstreambuf() override;
  omemstreambuf(const omemstreambuf&) = delete;
  omemstreambuf& operator=(const omemstreambuf&) = delete;

  // Hands over the buffer (release it with free()) and the number of bytes written; the stream then
  // has no buffer. Null and 0 when there never was one.
  char* detach(unsigned& size);
  // The length of the buffer held now.
  unsigned length() const { return length_; }

protected:
  int_type overflow(int_type c) override;

private:
  char* buffer_;
  unsigned length_;
};

class omemstream : public std::ostream {
public:
  explicit omemstream(int initialSize);
  char* detach(unsigned& size);
  omemstreambuf& buffer() { return buffer_; }

private:
  omemstreambuf buffer_;
};

// Raw bytes of the value (the host and the wire are both little-endian).
template <class T>
void writeValue(std::ostream& out, const T& value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <class T>
void readValue(std::istream& in, T& value) {
  in.read(reinterpret_cast<char*>(&value), sizeof(T));
}

void writeString(std::ostream& out, const std::string& s);

// A count larger than the bytes left in the stream's buffer is not trusted: s gets the bytes that
// are left and the stream fails.
void readString(std::istream& in, std::string& s);

}  // namespace wox
