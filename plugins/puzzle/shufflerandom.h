#pragma once
// The generator behind the shuffle of a new game: a linear congruential sequence of 15-bit values
// (0..32767), so that each piece moves to the front with probability one half whatever the C
// library's rand range is.
class ShuffleRandom {
public:
  explicit ShuffleRandom(unsigned int seed) : state_(seed) {}
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fffu);
  }

private:
  unsigned int state_;
};
