#pragma once
// The player's side of the wire protocol.
#include "zamo_player_protocol.h"

namespace memo {

using namespace zamoprotocol;

constexpr const char* kPlayerProcessName = kPlayerProcess;
constexpr const char* kPlayerReceiverName = kPlayerReceiver;
constexpr const char* kCameraSourceName = "@Zamo";
constexpr unsigned kNotificationTimeoutMs = 180000;
constexpr int kMessageBufferSize = 1024;

}  // namespace memo
