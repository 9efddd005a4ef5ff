/*
 * Counts timer ticks since the last frame and keeps a missing state, shown as a label centred over
 * the watched widget. Frames, play answers and stop go through setMissing, which acts on a change
 * alone, so the changed callback runs once per transition.
 */
#include "picturewatch.h"

#include <QLabel>
#include <QWidget>

PictureWatch::PictureWatch(std::function<void()> changed) : m_changed(std::move(changed)) {
  m_timer.setInterval(kTickMs);
  connect(&m_timer, &QTimer::timeout, this, &PictureWatch::tick);
}

// The label is a child of the watched widget and may have gone with it; the QPointer is then null
// and the delete does nothing.
PictureWatch::~PictureWatch() { delete m_note.data(); }

void PictureWatch::start(QWidget* over) {
  if (m_over != over) {
    // The old label belongs to the old widget; placeNote makes a new one when next needed.
    delete m_note.data();
    m_over = over;
  }
  m_quietTicks = 0;
  m_timer.start();
}

void PictureWatch::stop() {
  m_timer.stop();
  m_quietTicks = 0;
  setMissing(false);
}

void PictureWatch::setExpecting(bool expecting) {
  m_expecting = expecting;
  m_quietTicks = 0;
  if (!expecting) setMissing(false);
}

void PictureWatch::frameArrived() {
  m_quietTicks = 0;
  setMissing(false);
}

void PictureWatch::playAnswered(bool playing) {
  setExpecting(true);
  setMissing(!playing);
}

void PictureWatch::tick() {
  if (m_missing) return placeNote();  // the language or the window's size may have changed
  // The fourth quiet tick, at 4 x 250 ms, raises the note.
  if (m_expecting && ++m_quietTicks >= kQuietTicks) setMissing(true);
}

void PictureWatch::setMissing(bool missing) {
  if (missing == m_missing) return;
  m_missing = missing;
  if (missing) {
    placeNote();
  } else if (m_note) {
    m_note->hide();
  }
  m_changed();
}

void PictureWatch::placeNote() {
  if (!m_over) return;
  if (!m_note) {
    m_note = new QLabel(m_over);
    m_note->setObjectName(QStringLiteral("camera-note"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setMargin(16);
    m_note->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 200); color: white; "
                                         "font-size: 22pt; border-radius: 8px; }"));
  }
  m_note->setText(tr("The camera is not connected."));
  m_note->adjustSize();
  m_note->move((m_over->width() - m_note->width()) / 2, (m_over->height() - m_note->height()) / 2);
  m_note->show();
  m_note->raise();
}
