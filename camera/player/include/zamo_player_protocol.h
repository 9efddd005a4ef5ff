#pragma once
// The wire protocol between the player and the document-camera plug-in: message kinds, action and
// query codes, notifications and player states. Every message starts with its kind byte; integers are
// little-endian; strings are a u32 byte count followed by the bytes.
#include <cstdint>

namespace zamoprotocol {

enum MessageKind : std::uint8_t {
  MSG_KIND_CONNECT = 0,
  MSG_KIND_ACTION = 1,
  MSG_KIND_EVENT = 2,
  MSG_KIND_QUERY = 3,
};

enum ActionCode : std::int16_t {
  ACTION_SAVE_IMAGE = 0,
  ACTION_SHOW_WINDOW = 1,
  ACTION_HIDE_WINDOW = 2,
  ACTION_CLOSE_PLAYER = 3,
  ACTION_PLAY = 4,
  ACTION_PAUSE = 5,
  ACTION_STOP = 6,
  ACTION_OPEN_SOURCE = 9,
  ACTION_SCALE_UP = 16,
  ACTION_SCALE_DOWN = 17,
  ACTION_RELEASE_SOURCE = 25,
  ACTION_BRIGHTEN = 26,
  ACTION_DARKEN = 27,
  ACTION_AUTO_FOCUS = 28,
  ACTION_CAMERA_ZOOM_IN = 29,
  ACTION_CAMERA_ZOOM_OUT = 30,
};

enum QueryCode : std::uint8_t {
  QUERY_STATE = 0,
  QUERY_CAPABILITIES = 1,
  QUERY_FILL_COLOR = 5,
  QUERY_MAIN_WINDOW = 6,
  QUERY_IMAGE_RECT = 8,
  QUERY_RESERVED_18 = 18,
  QUERY_SOURCE_NAME = 20,
};

enum EventCode : std::uint8_t {
  EVENT_STOPPED = 0x01,
  EVENT_OPENED = 0x02,
  EVENT_STATE_CHANGED = 0x08,
  EVENT_NEW_FRAME = 0x10,
};

enum PlayerState : int {
  PLAYER_STATE_CLOSED = 1,
  PLAYER_STATE_STOPPED = 2,
  PLAYER_STATE_PAUSED = 3,
  PLAYER_STATE_PLAYING = 4,
};

constexpr int SOURCE_CAN_PAUSE = 0x80;

// The player's receiver is "<kPlayerProcess>.<kPlayerReceiver>".
constexpr const char kPlayerProcess[] = "ZamoPlayer";
constexpr const char kPlayerReceiver[] = "action";

}  // namespace zamoprotocol
