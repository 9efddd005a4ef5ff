#pragma once
// The player's logic: owns the receiver "ZamoPlayer.action", serves the page's connect, action and
// query requests, and sends the page a notification for every event of the current view.
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_watch.h"
#include "pending_names.h"
#include "winsys/types.h"
#include "winsys/window.h"
#include "wox/event_source.h"
#include "wox/interproc_listener.h"
#include "wox/message_provider.h"

namespace wox {
class InterProcMsgReceiver;
class InterProcMsgSender;
}  // namespace wox

namespace memo {

struct _FRAME_CONTEXT;
}  // namespace memo
class MovieCtl;
namespace memo {
class MainFrame;
class MovieView;

constexpr UINT WM_DEVICECHANGE = 0x0219;
// Posted with wParam 9 and, in lParam, the number of a source name that the player handed to itself
// (MemoLogic::postOpenSource): open that source.
constexpr UINT WM_OPEN_SOURCE_NAME = 0x047B;
constexpr WPARAM kOpenSourceNameCode = 9;

class MemoLogic : public wox::EventListener, public wox::InterProcMsgListener, public wox::MessageDelegator {
public:
  MemoLogic();
  ~MemoLogic() override;
  MemoLogic(const MemoLogic&) = delete;
  MemoLogic& operator=(const MemoLogic&) = delete;

  // Takes the main frame's device-change and open messages, and starts the receiver. 0, or -1 when
  // the receiver could not start (nobody could reach this player).
  int start();
  // Closes the source, leaves the main frame's messages and ends the receiver. Safe to repeat.
  void stop();
  bool isStarted() const;

  // The command line: the settings land in the root manager.
  void parseCommandLine(const char* commandLine);
  // Starts as the command line says; kEndProgram means the program ends.
  int startByCommand();

  // Opens the named source in the current view and lays it out; 0 or the failure code. text, when
  // given, receives the numbered message of a failure.
  int open(const std::string& sourceName, std::string* text = nullptr);
  // Opens the named source later, from the main frame's message loop. False when there is no main
  // frame to post to.
  bool postOpenSource(const std::string& sourceName);
  void scaleUp();
  void scaleDown();
  double zoom() const { return zoom_; }
  double previousZoom() const { return previousZoom_; }

  int onEvent(void* sender, int eventId, void* param) override;
  void onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned maxReply) override;
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam, int* handled) override;
  const HostWatch& hostWatch() const { return hostWatch_; }

private:
  _FRAME_CONTEXT* context() const;
  MainFrame* frame() const;
  MovieView* view() const;
  void runAction(std::int16_t code, const std::string& argument, int& result, std::string& text);
  void perform(std::int16_t code, const std::string& argument, int& result, std::string& text, MainFrame* mainFrame,
               MovieView* v, MovieCtl* source);
  void onDeviceChange();
  void openPendingName(LPARAM number);
  void closeMainFrame();

  double zoom_ = 1.0;
  double previousZoom_ = 1.0;
  // The frame whose messages the logic takes; cleared when that frame goes.
  QPointer<MainFrame> delegatorFrame_;
  std::shared_ptr<wox::InterProcMsgReceiver> receiver_;
  std::shared_ptr<wox::InterProcMsgSender> sender_;
  HostWatch hostWatch_;
  PendingNames pendingNames_;
};

}  // namespace memo
