/*
 * Builds player messages and takes replies apart, so that tests spell out the layout themselves.
 * Wire appends one value after another, and the helpers start with the byte that tells the kind:
 * 0, 1 or 3. Replies are read back with int32At() and readActionReply().
 */
#pragma once
// Building player messages and reading replies byte by byte in tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace playertest {

// Numbers are copied as they lie in memory, in the machine's byte order and without padding:
// u8(1).i16(5) gives three bytes.
struct Wire {
  std::vector<char> bytes;
  Wire& u8(std::uint8_t v) { return raw(&v, 1); }
  Wire& i16(std::int16_t v) { return raw(&v, 2); }
  Wire& i32(std::int32_t v) { return raw(&v, 4); }
  // The length comes first and no zero ends the text: "ab" takes six bytes.
  Wire& str(const std::string& s) {
    i32(static_cast<std::int32_t>(s.size()));
    return raw(s.data(), s.size());
  }
  Wire& raw(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return *this;
  }
  operator std::vector<char>() const { return bytes; }
};

inline std::vector<char> connectMessage(const std::string& part) { return Wire().u8(0).str(part); }
inline std::vector<char> actionMessage(std::int16_t code) { return Wire().u8(1).i16(code); }
inline std::vector<char> actionMessage(std::int16_t code, const std::string& argument) {
  return Wire().u8(1).i16(code).str(argument);
}
inline std::vector<char> queryMessage(std::uint8_t code) { return Wire().u8(3).u8(code); }

// Expected bytes written as small numbers: bytes({2, 0, 16}).
inline std::vector<char> bytes(std::initializer_list<int> values) {
  std::vector<char> out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Reads int32 values from a reply.
inline std::int32_t int32At(const std::vector<char>& reply, std::size_t offset) {
  std::int32_t value = 0;
  // A value that does not fit in the reply reads as 0.
  if (offset + 4 <= reply.size()) std::memcpy(&value, reply.data() + offset, 4);
  return value;
}

// Reply of an action: result, then the text.
struct ActionReply {
  std::int32_t result = 0;
  std::string text;
  bool valid = false;
};
inline ActionReply readActionReply(const std::vector<char>& reply) {
  ActionReply r;
  if (reply.size() < 8) return r;
  r.result = int32At(reply, 0);
  const auto length = static_cast<std::uint32_t>(int32At(reply, 4));
  // The size must match exactly: a text of 3 needs 11 bytes. A length of -1 wraps the sum to 7,
  // which no reply reaching this line has.
  if (reply.size() != 8 + length) return r;
  r.text.assign(reply.data() + 8, length);
  r.valid = true;
  return r;
}

}  // namespace playertest
