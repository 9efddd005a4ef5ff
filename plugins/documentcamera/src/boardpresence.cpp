#include "boardpresence.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

BoardPresence::BoardPresence(std::function<void(bool)> changed) : m_changed(std::move(changed)) {}

BoardPresence::~BoardPresence() { stop(); }

void BoardPresence::start(QWidget* board) {
  stop();
  if (!board) return;
  m_board = board->window();
  m_board->installEventFilter(this);
  watchNativeWindow();
  m_viewable = boardViewable();
}

void BoardPresence::stop() {
  if (m_board) m_board->removeEventFilter(this);
  if (m_window) m_window->removeEventFilter(this);
  m_board = nullptr;
  m_window = nullptr;
  m_away = false;
}

// The toolkit tells of a map or an unmap of the native window as an expose event to its window.
void BoardPresence::watchNativeWindow() {
  QWindow* window = m_board ? m_board->windowHandle() : nullptr;
  if (window == m_window) return;
  if (m_window) m_window->removeEventFilter(this);
  m_window = window;
  if (m_window) m_window->installEventFilter(this);
}

bool BoardPresence::boardViewable() const {
  return m_board && m_board->isVisible() && m_window && m_window->isExposed();
}

bool BoardPresence::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WinIdChange:
      if (watched == m_board || watched == m_window) check();
      break;
    default:
      break;
  }
  return false;
}

void BoardPresence::check() {
  watchNativeWindow();
  const bool viewable = boardViewable();
  if (viewable == m_viewable) return;
  m_viewable = viewable;
  // Only a leaving seen here makes a return: a board that was not on the screen at the start has
  // nothing to take back.
  if (!viewable) {
    m_away = true;
    m_changed(true);
  } else if (m_away) {
    m_away = false;
    m_changed(false);
  }
}
