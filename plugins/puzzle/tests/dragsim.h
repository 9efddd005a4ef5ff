#pragma once
// Drags in tests: the window system's drag loop is replaced by a runner that delivers the drag's
// enter, move and drop events to one target, as a user's drag that ends there would.
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <functional>

#include "piecedrag.h"

struct DragEnd {
  DragEnd(QWidget* target, const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton,
          std::function<void()> whileHovering = {}, std::function<void()> afterDrop = {})
      : target(target),
        pos(pos),
        buttons(buttons),
        whileHovering(std::move(whileHovering)),
        afterDrop(std::move(afterDrop)) {}
  QWidget* target;  // null: dropped nowhere
  QPoint pos;
  Qt::MouseButtons buttons;
  // Runs while the drag hovers over the target, before the drop.
  std::function<void()> whileHovering;
  // Runs after the drop, before the drag returns, as the drag's own event loop serves what came
  // meanwhile.
  std::function<void()> afterDrop;
};

// The drag's enter, move and drop at end.target; the drop action, IgnoreAction when refused.
inline Qt::DropAction dropOn(const QMimeData* mime, const DragEnd& end) {
  if (!end.target) return Qt::IgnoreAction;
  QDragEnterEvent enter(end.pos, Qt::MoveAction, mime, end.buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(end.target, &enter);
  if (!enter.isAccepted()) return Qt::IgnoreAction;
  QDragMoveEvent move(end.pos, Qt::MoveAction, mime, end.buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(end.target, &move);
  if (end.whileHovering) end.whileHovering();
  QDropEvent drop(end.pos, Qt::MoveAction, mime, end.buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(end.target, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Delivers one drag's events to end.target; answers the drop action (IgnoreAction when refused).
inline Qt::DropAction deliverDrag(const QMimeData* mime, const DragEnd& end) {
  const Qt::DropAction action = dropOn(mime, end);
  if (end.afterDrop) end.afterDrop();
  return action;
}

// While it lives, every piece drag ends at `end`.
class ScopedDragEnd {
public:
  explicit ScopedDragEnd(const DragEnd& end) : end_(end) {
    PieceDrag::setRunner([this](QDrag* drag) {
      ++drags_;
      return deliverDrag(drag->mimeData(), end_);
    });
  }
  ~ScopedDragEnd() { PieceDrag::setRunner(nullptr); }
  ScopedDragEnd(const ScopedDragEnd&) = delete;
  ScopedDragEnd& operator=(const ScopedDragEnd&) = delete;
  int drags() const { return drags_; }

private:
  DragEnd end_;
  int drags_ = 0;
};

inline void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Presses on the list item at row and moves the pointer away with the button held, as a user
// starting a drag does (the view turns a press and two moves into its drag).
// The view starts drags only while it is shown.
inline void startListDrag(QListWidget* list, int row) {
  if (!list->isVisible()) list->window()->show();
  list->doItemsLayout();
  const QPoint start = list->visualItemRect(list->item(row)).center();
  sendMouse(list->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton);
  for (const QPoint& step : {QPoint(5, 5), QPoint(40, 40)}) {
    QMouseEvent move(QEvent::MouseMove, start + step, list->viewport()->mapToGlobal(start + step), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
  }
  sendMouse(list->viewport(), QEvent::MouseButtonRelease, start, Qt::LeftButton);
}
