#pragma once
// Connects the player's objects: each main frame with its view (a frame context), the player logic,
// and the command-line settings. One per process.
#include <memory>
#include <string>
#include <vector>

#include "wox/event_source.h"

namespace memo {

class MainFrame;
class MovieView;
class MemoLogic;

struct _FRAME_CONTEXT {
  MainFrame* mainFrame = nullptr;
  MovieView* view = nullptr;
};

class RootManager {
public:
  static RootManager& instance();
  ~RootManager();
  RootManager(const RootManager&) = delete;
  RootManager& operator=(const RootManager&) = delete;

  // Creates the logic and makes it the listener of the view events (once).
  void init();
  MemoLogic* logic() const { return logic_.get(); }

  void addFrameContext(MainFrame* frame);
  void selectFrame(MainFrame* frame);
  void attachView(MainFrame* frame, MovieView* view);
  _FRAME_CONTEXT* findContextOfView(const MovieView* view) const;
  void detachView(const MovieView* view);
  void removeFrameContext(MainFrame* frame);
  // Null before the first frame exists and after the last one went.
  _FRAME_CONTEXT* currentContext() const { return current_.get(); }

  // Passes a view event to the listeners (the logic).
  int fire(void* sender, int eventId, void* param) { return events_.fireEvent(sender, eventId, param); }
  wox::EventSource& events() { return events_; }

  std::string path;
  int commandType = -1;
  bool popup = true;

  // Ends the logic and forgets every context (the state of a fresh process; tests use it).
  void reset();

private:
  RootManager() = default;
  std::shared_ptr<_FRAME_CONTEXT> find(const MainFrame* frame) const;

  std::vector<std::shared_ptr<_FRAME_CONTEXT>> contexts_;
  std::shared_ptr<_FRAME_CONTEXT> current_;
  std::unique_ptr<MemoLogic> logic_;
  wox::EventSource events_;
};

}  // namespace memo
