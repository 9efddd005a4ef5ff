/*
 * Takes one capture from asked to waiting to taken or given up; awaitFrame does nothing without an
 * earlier ask.
 */
#include "pendingcapture.h"

PendingCapture::PendingCapture(std::function<void()> giveUp) : m_giveUp(std::move(giveUp)) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &PendingCapture::expire);
}

void PendingCapture::awaitFrame() {
  if (!m_asked) return;
  m_waiting = true;
  m_timer.start(kFrameWaitMs);
}

bool PendingCapture::takeFrame() {
  if (!m_waiting) return false;
  cancel();
  return true;
}

void PendingCapture::cancel() {
  m_timer.stop();
  m_asked = m_waiting = false;
}

void PendingCapture::expire() {
  if (!m_waiting) return;
  // Cleared before the callback, so an ask made inside giveUp is kept.
  cancel();
  m_giveUp();
}
