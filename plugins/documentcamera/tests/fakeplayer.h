#pragma once
// A small stand-in for the camera player on a thread of its own: it owns the receiver
// "ZamoPlayer.action", answers connect, action and query requests byte for byte as the player does,
// records every request and sends notifications back to the receiver named by the last connect.
#include <QColor>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<char>;

// Bytes from a list of values 0..255 (readable tables of wire data).
Bytes wire(std::initializer_list<int> values);
Bytes operator+(Bytes a, const Bytes& b);
// A u32 count and the bytes of text.
Bytes wireString(const std::string& text);

class FakePlayer {
public:
  struct Settings {
    int refuseConnects = 0;  // the first n connects get an empty reply
    int state = 1;
    int stateResult = 0;
    int fillResult = 0;
    int fillColour = 0;
    int imageRect[7] = {640, 480, 180, 60, 820, 540, 0};  // width, height, l, t, r, b, result
    int mainWindow = 0;
    int mainWindowResult = 0;
    int openResult = 0;
    std::string openText;
    // play, pause, stop and open change the state and notify as the player's view does
    bool eventsOnActions = true;
    // play leaves the state as it was, as the player does when the camera does not start
    bool playFails = false;
    // ACTION_SAVE_IMAGE writes a 4 x 3 picture of this colour (none when invalid)
    QColor stillColour;
    bool truncateQueries = false;  // answers every query with two bytes
  };

  FakePlayer();
  explicit FakePlayer(const Settings& settings);
  ~FakePlayer();
  FakePlayer(const FakePlayer&) = delete;
  FakePlayer& operator=(const FakePlayer&) = delete;

  void configure(const std::function<void(Settings&)>& change);
  std::vector<Bytes> requests() const;
  // The action codes and query codes received, in order (actions as 100 + code, queries as code).
  std::vector<int> codes() const;
  int countOf(const Bytes& request) const;
  void clearRequests();
  int connects() const;
  // The receiver part of the last connect.
  std::string connectedReceiver() const;

  // Sends a notification from the player's thread; true when the plug-in's receiver took it.
  // The caller keeps serving its messages meanwhile: itself, or through the Qt event loop.
  bool notify(const Bytes& message, bool throughEventLoop = false);

private:
  struct Listener;
  void run(std::promise<bool>* started);
  void handle(const Bytes& request, Bytes& reply);
  // Sends from the player's thread (within a request, or for a posted notification).
  bool sendNow(const Bytes& message);
  void sendEvent(std::uint8_t event, int state);

  mutable std::mutex mutex_;
  Settings settings_;
  std::vector<Bytes> requests_;
  int connects_ = 0;
  std::string receiverPart_;
  std::thread thread_;
  unsigned long threadId_ = 0;
  // The sender lives on the player's thread; notify hands it messages through this queue.
  std::vector<std::pair<Bytes, std::promise<bool>*>> outbox_;
  void* sender_ = nullptr;  // the thread's wox::InterProcMsgSender, once connected
};
