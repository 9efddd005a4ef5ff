#pragma once
// The plug-in's one link to the camera player: starts the player when it is not running, sends it
// actions and queries as synchronous requests and takes its notifications through a receiver of its
// own, handing each new frame to the camera page that owns the link.
#include <QString>
#include <QStringList>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winsys/rect.h"
#include "winsys/types.h"
#include "winsys/window.h"
#include "wox/interproc_listener.h"

class CTopicZamoOhc;
namespace qtglue {
class MessagePump;
}
namespace winsys {
class Clock;
}
namespace wox {
class InterProcMsgReceiver;
class InterProcMsgSender;
}  // namespace wox

class VideoPlayerProxy : public wox::InterProcMsgListener {
public:
  // Starts the player program detached with these arguments; true when it started.
  using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

  // The process-wide proxy, made on first use.
  static boost::shared_ptr<VideoPlayerProxy> instance();
  // Lets the process-wide proxy go (library unload); the next instance() makes a new one.
  static void releaseInstance();
  // Replaces the way the player is started (an empty function restores the real start).
  static void setLauncher(Launcher launcher);
  // The clock of the start-up and open waits (null: the process clock). The transport keeps the
  // process clock, so a test clock moves only with these waits.
  static void setClock(winsys::Clock* clock);
  // That clock's time.
  static std::uint64_t nowMs();

  VideoPlayerProxy();
  ~VideoPlayerProxy() override;
  VideoPlayerProxy(const VideoPlayerProxy&) = delete;
  VideoPlayerProxy& operator=(const VideoPlayerProxy&) = delete;

  // 0 when connected (at once, without a message, while a receiver exists and the player's receiver
  // is alive); else the last failure, and no receiver is kept. Starts the player and retries for up
  // to a minute when it does not answer.
  int connectPlayer(HWND parent);
  // Opens the source and waits until the player leaves the closed state: 0; E_FAIL after 30 s.
  // A refused source throws wox::UserRetryException (the player's text, or its result as code).
  int open(const QString& source);
  int openSource(const QString& source);
  int releaseSource(const QString& name);
  int saveImage(const QString& path);
  int play();
  int pause();
  int stop();
  int showWindow();
  int hideWindow();
  int closePlayer();
  int scaleUp();
  int scaleDown();
  int brighten();
  int darken();
  int autoFocus();
  int zoomIn();
  int zoomOut();
  // The player's state; 0 when the query fails.
  int getState();
  int getFillColor(int& colour);
  int getImageRect(int size[2], RECT& rect);
  int getMainWindow(int& window);

  void setOwner(CTopicZamoOhc* page) { owner_ = page; }
  CTopicZamoOhc* owner() const { return owner_; }
  int dropReceiver();

  bool hasReceiver() const { return static_cast<bool>(receiver_); }
  // The receiver's part after the dot ("AUTONAME<n>"); empty without a receiver.
  std::string receiverName() const;
  // The state as the notifications and the open sequence left it.
  int storedState() const { return state_; }

  // Starting the player again without holding the caller: one connect attempt (0: connected; else no
  // receiver is kept), the start of the program, and the state read once the player has opened.
  int connectOnce(HWND parent);
  // When a player this proxy started has not answered yet, connects to it, trying for up to limitMs
  // (on the proxy's clock) without starting another, so that a page that ends meanwhile can still
  // close it. 0 when connected or when no player is starting.
  int awaitStartingPlayer(std::uint64_t limitMs);
  bool launchPlayer();
  void refreshState() { state_ = getState(); }
  // While the owner page brings a gone player back, the commands given meanwhile (actions without
  // argument) wait for it: the end hands them over, to be carried out once the player is back.
  void beginRevival() { reviving_ = true; }
  std::vector<short> endRevival();
  void carryOut(const std::vector<short>& commands);
  bool reviving() const { return reviving_; }
  // True once the player this proxy was connected to has gone (its receiver no longer listed or its
  // window no longer taking connections), until the next connect: no request then waits for an
  // answer that cannot come. Commands, not queries, have the owner page start it again.
  bool lostPlayer();
  // Held by a signal or a debugger: it answers nothing until it goes on, and a request would hold
  // the host for the whole time-out, so none is sent meanwhile.
  bool playerIsStopped();

  void onData(const std::vector<char>& message) override;

private:
  int request(const char* bytes, unsigned length, std::string* text);
  int sendAction(short code, std::string* text);
  int sendActionWithString(short code, const QString& argument, std::string* text);
  void query(char code, std::vector<char>& reply);
  int sendConnect();
  // A new receiver with an automatic name, started; throws when it cannot be.
  void makeReceiver(HWND parent);
  // Connects through a new receiver, starting the player when it does not answer and asked to, or
  // retrying for up to retryMs; no receiver is kept on failure.
  int connectWithReceiver(HWND parent, bool startWhenAbsent, std::uint64_t retryMs = 0);
  // True while the player's receiver is listed and its window takes connections.
  bool playerIsThere();
  int startAndRetryConnect();
  // Sends the connect until the player answers or limitMs have passed: 0, or the last failure.
  int retryConnect(std::uint64_t limitMs);
  int waitWhileClosed(int timeoutMs);
  void onEvent(std::istream& in);

  boost::shared_ptr<wox::InterProcMsgReceiver> receiver_;
  boost::shared_ptr<wox::InterProcMsgSender> sender_;
  int state_;
  CTopicZamoOhc* owner_ = nullptr;
  bool reviving_ = false;
  bool lost_ = false;
  bool starting_ = false;  // a player was started and has not answered a connect yet
  DWORD playerProcess_ = 0;  // the player's process as found before the last request
  std::vector<short> deferred_;
  // Serves this thread's message queue from the Qt event loop, from the first connect on.
  std::unique_ptr<qtglue::MessagePump> pump_;
};
