#pragma once
// A pipe that carries 32-bit values between a test and its forked child (both ends stay open in
// both processes).
#include <cstdint>

namespace testenv {

class ValuePipe {
public:
  ValuePipe();
  ~ValuePipe();
  ValuePipe(const ValuePipe&) = delete;
  ValuePipe& operator=(const ValuePipe&) = delete;

  void send(std::uint32_t value);
  // False when nothing came within timeoutMs.
  bool receive(std::uint32_t& value, int timeoutMs = 10000);

private:
  int fds_[2];
};

}  // namespace testenv
