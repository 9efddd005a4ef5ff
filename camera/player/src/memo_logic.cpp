#include "memo_logic.h"

#include <cstdio>

#include "main_frame.h"
#include "movie_ctl.h"
#include "movie_view.h"
#include "player_protocol.h"
#include "root_manager.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"
#include "wox/memstream.h"

namespace memo {

MemoLogic::MemoLogic() : hostWatch_([this] { closeMainFrame(); }) {}

MemoLogic::~MemoLogic() { stop(); }

_FRAME_CONTEXT* MemoLogic::context() const { return RootManager::instance().currentContext(); }

MainFrame* MemoLogic::frame() const {
  _FRAME_CONTEXT* c = context();
  return c ? c->mainFrame : nullptr;
}

MovieView* MemoLogic::view() const {
  _FRAME_CONTEXT* c = context();
  return c ? c->view : nullptr;
}

int MemoLogic::start() {
  MainFrame* mainFrame = frame();
  if (mainFrame) {
    mainFrame->addDelegator(static_cast<int>(WM_DEVICECHANGE), this);
    mainFrame->addDelegator(static_cast<int>(WM_OPEN_SOURCE_NAME), this);
    delegatorFrame_ = mainFrame;
  }
  // Nobody can reach a player without its receiver: a failure is reported so that start-up ends.
  try {
    receiver_ = std::make_shared<wox::InterProcMsgReceiver>();
    receiver_->setName(kPlayerProcessName, kPlayerReceiverName, true);
    if (receiver_->start(nullptr, mainFrame ? mainFrame->window() : nullptr, this)) return 0;
  } catch (...) {
  }
  receiver_.reset();
  return -1;
}

void MemoLogic::closeMainFrame() {
  if (MainFrame* mainFrame = frame()) PostMessageA(mainFrame->window(), WM_CLOSE, 0, 0);
}

bool MemoLogic::isStarted() const { return receiver_ && receiver_->isStarted(); }

void MemoLogic::stop() {
  if (MovieView* v = view()) v->close();
  if (delegatorFrame_) {
    delegatorFrame_->removeDelegator(this);
    delegatorFrame_.clear();
  }
  if (receiver_) {
    receiver_->stop();
    receiver_.reset();
  }
}

int MemoLogic::onEvent(void* sender, int eventId, void* param) {
  if (eventId != 0 || !param) return 0;
  MovieView* current = view();
  if (!current || sender != current) return 0;
  const int code = *static_cast<int*>(param);
  wox::omemstream out(kMessageBufferSize);
  wox::writeValue(out, static_cast<std::uint8_t>(MSG_KIND_EVENT));
  wox::writeValue(out, static_cast<std::uint8_t>(0));
  wox::writeValue(out, static_cast<std::uint8_t>(code));
  if (code & EVENT_STATE_CHANGED) wox::writeValue(out, static_cast<std::int32_t>(current->getState()));
  // A connect served while this send waits may replace the sender: this call keeps its own.
  const std::shared_ptr<wox::InterProcMsgSender> target = sender_;
  if (!target) return 0;
  unsigned size = 0;
  char* bytes = out.detach(size);
  std::vector<char> message(bytes, bytes + size);
  std::free(bytes);
  try {
    target->send(message, kNotificationTimeoutMs);
  } catch (...) {
    // A page that is gone is noticed by nothing but the failed sends.
  }
  return 0;
}

LRESULT MemoLogic::handleMessage(UINT message, WPARAM wParam, LPARAM lParam, int* handled) {
  if (message == WM_DEVICECHANGE) {
    onDeviceChange();
  } else if (message == WM_OPEN_SOURCE_NAME && wParam == kOpenSourceNameCode) {
    openPendingName(lParam);
  }
  return 0;
}

bool MemoLogic::postOpenSource(const std::string& sourceName) {
  MainFrame* mainFrame = frame();
  if (!mainFrame) return false;
  const LPARAM number = pendingNames_.add(sourceName);
  if (PostMessageA(mainFrame->window(), WM_OPEN_SOURCE_NAME, kOpenSourceNameCode, number)) return true;
  pendingNames_.take(number);
  return false;
}

void MemoLogic::openPendingName(LPARAM number) {
  std::optional<std::string> name = pendingNames_.take(number);
  if (!name) {
    std::fprintf(stderr, "ZamoPlayer: ignored an open message for source number %lld, which this player did not post\n",
                 static_cast<long long>(number));
    return;
  }
  open(*name);
}

void MemoLogic::onDeviceChange() {
  MovieView* v = view();
  MovieCtl* source = v ? v->source() : nullptr;
  if (!source || source->isConnected()) return;
  // A reader that ended by itself when the camera went still leaves the view playing: that camera is
  // let go as well, so that the page hears of it and the next change can open it again.
  if (source->isReading() || v->getState() == PLAYER_STATE_PLAYING) {
    v->pauseOrStop();
    // Requests served while the page was told may have closed or replaced that source.
    if (v->source() == source) source->close();
  } else if (source->open(nullptr) == 0) {
    v->play();
  }
}

}  // namespace memo
