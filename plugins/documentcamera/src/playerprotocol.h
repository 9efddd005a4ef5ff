#pragma once
// The plug-in's side of the player's wire protocol.
#include <cstdint>

#include "zamo_player_protocol.h"

namespace zamoprotocol {

// Every request waits this long for its reply.
constexpr unsigned kRequestTimeoutMs = 180000;
// Messages are built in streams of this initial size; senders start with this maximum size.
constexpr int kMessageInitialSize = 1024;

constexpr std::int32_t E_FAIL_RESULT = static_cast<std::int32_t>(0x80004005u);

}  // namespace zamoprotocol
