#pragma once
// Messages between device files and the device behind them (SOCK_SEQPACKET, one message per packet,
// host byte order).
//
// On connect the device answers with kHello and a u32 result (0 accepted, else the Windows error the
// open fails with). On a data endpoint every message is kData followed by the payload, so that an
// empty payload is still a packet. On the control endpoint a driver request is kRequest, u32 code,
// u32 output size and the input bytes; its answer is kAnswer, u32 result and the output bytes.
#include <cstddef>
#include <cstdint>

namespace camdriver::wire {

constexpr std::uint8_t kHello = 'H';
constexpr std::uint8_t kData = 'D';
constexpr std::uint8_t kRequest = 'Q';
constexpr std::uint8_t kAnswer = 'A';

constexpr std::size_t kHelloSize = 5;
constexpr std::size_t kRequestHeader = 9;
constexpr std::size_t kAnswerHeader = 5;

// Largest message either side sends or accepts (a picture chunk is at most 64 KiB).
constexpr std::size_t kMaxMessage = 1u << 20;

}  // namespace camdriver::wire
