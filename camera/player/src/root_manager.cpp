/*
 * Keeps one context per main frame, pairing the frame with its view, and remembers which context
 * is current. A frame has to be added before it can be selected or given a view; lookups compare
 * plain pointers, which the manager does not own. View events go through the event source to the
 * logic once init has run.
 */
#include "root_manager.h"

#include <algorithm>

#include "memo_logic.h"

namespace memo {

RootManager& RootManager::instance() {
  static RootManager manager;
  return manager;
}

RootManager::~RootManager() { reset(); }

void RootManager::reset() {
  contexts_.clear();
  current_.reset();
  if (logic_) {
    // The event source was given a plain pointer, so the logic is unregistered before it is
    // destroyed.
    events_.removeListener(logic_.get());
    logic_.reset();
  }
  path.clear();
  commandType = -1;
  popup = true;
}

void RootManager::init() {
  if (logic_) return;
  logic_ = std::make_unique<MemoLogic>();
  events_.addListener(logic_.get());
}

std::shared_ptr<_FRAME_CONTEXT> RootManager::find(const MainFrame* frame) const {
  for (const auto& context : contexts_)
    if (context->mainFrame == frame) return context;
  return nullptr;
}

void RootManager::addFrameContext(MainFrame* frame) {
  auto context = std::make_shared<_FRAME_CONTEXT>();
  context->mainFrame = frame;
  contexts_.push_back(context);
  current_ = context;
}

void RootManager::selectFrame(MainFrame* frame) {
  if (current_ && current_->mainFrame == frame) return;
  // A frame without a context leaves the current selection as it is.
  if (auto context = find(frame)) current_ = context;
}

void RootManager::attachView(MainFrame* frame, MovieView* view) {
  if (auto context = find(frame)) context->view = view;
}

_FRAME_CONTEXT* RootManager::findContextOfView(const MovieView* view) const {
  // Without this check a null view would match the first context that has no view yet.
  if (!view) return nullptr;
  for (const auto& context : contexts_)
    if (context->view == view) return context.get();
  return nullptr;
}

void RootManager::detachView(const MovieView* view) {
  if (_FRAME_CONTEXT* context = findContextOfView(view)) context->view = nullptr;
}

void RootManager::removeFrameContext(MainFrame* frame) {
  contexts_.erase(std::remove_if(contexts_.begin(), contexts_.end(),
                                 [frame](const std::shared_ptr<_FRAME_CONTEXT>& c) { return c->mainFrame == frame; }),
                  contexts_.end());
  if (current_ && current_->mainFrame == frame) current_.reset();
}

}  // namespace memo
