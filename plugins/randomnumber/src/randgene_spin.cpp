// The slot machine window: the greeting of the lever, spins, the random draw and the drag-out of
// the drawn number.
#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QTimeLine>
#include <QTimerEvent>

#include "randgene.h"

namespace {

constexpr int kDrumFall = 25;
// A multiple of 10, because a released lever loses 10 at each of the ticks 12, 14, 16 and 18 and
// has to end at exactly 0.
constexpr int kLeverSpinStart = 40;
// Pulled at least this far, the released lever starts a spin.
constexpr int kLeverStartAngle = 50;
// The count at which the drums may start to stop: 20 ticks after a start from the hub, but 10
// after a lever release, which enters at count 10.
constexpr int kStopPhaseTick = 20;

const char kHtmlHead[] =
    "<p class=MsoNormal><b style='mso-bidi-font-weight:normal'><i style='mso-bidi-font-style:normal'>"
    "<span lang=EN-US style='font-size:48.0pt;font-family:\"Arial Rounded MT Bold\";mso-bidi-font-family:Arial'>";
const char kHtmlTail[] = "</span></i></b></p>";

Qt::DropAction runDrag(QDrag* drag, Qt::DropActions offered) { return drag->exec(offered); }

CRandGene::DragRunner& dragRunner() {
  static CRandGene::DragRunner runner = runDrag;
  return runner;
}

}  // namespace

void CRandGene::setDragRunner(DragRunner runner) { dragRunner() = runner ? std::move(runner) : runDrag; }

int CRandGene::stripSection(int position) { return position < 0 || position > kStripWrap ? kStripWrap : position; }

void CRandGene::firstMoveAct() {
  auto* timeLine = new QTimeLine(1500, this);
  timeLine->setFrameRange(0, 6);
  connect(timeLine, &QTimeLine::frameChanged, this, &CRandGene::setValueTremor);
  timeLine->start();
}

// From angle 0, frames 1 to 3 raise the lever to 15 and frames 4 to 6 bring it back to 0; odd
// frames turn the knob red, even ones dark cyan.
void CRandGene::setValueTremor(int iFlame) {
  if (iFlame < 4) {
    m_nLeverAngle += 5;
  } else {
    m_nLeverAngle -= 5;
    if (m_nLeverAngle < 0) {
      m_clrKnob = Qt::darkCyan;
      m_nLeverAngle = 0;
      return;
    }
  }
  m_clrKnob = iFlame % 2 ? QColor(Qt::red) : QColor(Qt::darkCyan);
  update();
}

void CRandGene::restartSpinTimer() {
  if (isDrumBusy()) killTimer(m_nTimerId);
  m_nTimerId = startTimer(kSpinTickMs);
}

// Starting at count 0 lets the timer play the pull as well: the lever reaches 40 at tick 8 and is
// back at 0 by tick 16.
void CRandGene::startSpinFromHub() {
  restartSpinTimer();
  m_nLeverAngle = 0;
  m_nTickCount = 0;
  for (int& stop : m_nStopPos) stop = -1;
  m_bStopPhase = false;
  m_bStopAllowed = false;
}

void CRandGene::releaseLever() {
  if (m_nLeverAngle < kLeverStartAngle) {
    m_nLeverAngle = 0;
    m_nTickCount = 0;
    m_bStopPhase = false;
    m_bStopAllowed = false;
    return;
  }
  m_nTickCount = 10;
  m_nLeverAngle = kLeverSpinStart;
  restartSpinTimer();
  for (int& stop : m_nStopPos) stop = -1;
  m_bStopPhase = false;
  m_bStopAllowed = true;
}

// The drums move before the count is examined, so a flag set here acts from the next tick: after a
// hub start, wrapping begins at tick 7 and drawing stops at tick 21.
void CRandGene::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_nTimerId) {
    QWidget::timerEvent(event);
    return;
  }
  setDrumCtlPos();
  const int count = ++m_nTickCount;
  if (count < 10) {
    if (count == 6) m_bStopAllowed = true;
    if (count % 2 == 0) m_nLeverAngle += 10;
  } else if (count < kStopPhaseTick) {
    if (count % 2 == 0 && m_nLeverAngle > 0) m_nLeverAngle -= 10;
  } else if (!m_bStopPhase) {
    m_bStopPhase = true;
    // Seeding happens once, before this generator's first draw for a stop; later spins carry on
    // the same sequence.
    if (!m_bSeeded) {
      m_bSeeded = true;
      const qint64 seconds = m_dtCreated.secsTo(QDateTime::currentDateTime());
      m_generator.seed(static_cast<std::mt19937::result_type>(seconds + m_nTimerId));
    }
  }
  update();
}

int CRandGene::nextRandom() {
  if (m_randomSource) return m_randomSource();
  // The shift leaves 31 bits, which fit a non-negative int, so the % 10 in setstopPos() yields 0
  // to 9.
  return static_cast<int>(m_generator() >> 1);
}

void CRandGene::setstopPos(int drum) {
  const int k = nextRandom() % 10;
  m_nStopPos[drum] = m_nStripWrap - m_nDigitStep * k;
}

void CRandGene::setDrumCtlPos() {
  const int drums = qMin(m_nDigits, kMaxDrums);
  for (int i = 0; i < drums; ++i) m_nDrumPos[i] -= kDrumFall;
  if (!m_bStopAllowed) return;
  if (m_bStopPhase) {
    // Stops are drawn before the wrap below, which lifts a drum back to the top of the strip,
    // where this test no longer holds.
    for (int i = 0; i < drums; ++i) {
      if (m_nDrumPos[i] < 1) setstopPos(i);
    }
  }
  for (int i = 0; i < drums; ++i) {
    if (m_nDrumPos[i] <= m_nStripFloor) m_nDrumPos[i] = m_nStripWrap;
  }
  if (!m_bStopPhase) return;
  int resting = 0;
  for (int i = 0; i < drums; ++i) {
    // A stop of -1 is not drawn yet. A resting drum still falls at each tick and is put back here,
    // so it stays counted until the last drum rests.
    if (m_nStopPos[i] != -1 && m_nDrumPos[i] <= m_nStopPos[i]) m_nDrumPos[i] = m_nStopPos[i];
    if (m_nDrumPos[i] == m_nStopPos[i]) ++resting;
  }
  if (isDrumBusy() && resting == drums) {
    killTimer(m_nTimerId);
    m_nTimerId = -1;
  }
}

void CRandGene::makeDigiStr(QString* out) const {
  out->clear();
  const int drums = qMin(m_nDigits, kMaxDrums);
  for (int i = 0; i < drums; ++i) {
    int p = m_nDrumPos[i];
    int digit = 0;
    if (p > 0) {
      int k = 0;
      // Counts the digit steps needed to bring p to 0 or below: a p of one step gives k = 1 and
      // digit 9, ten steps give k = 10 and digit 0.
      while (p > 0 && k < 10) {
        p -= m_nDigitStep;
        ++k;
      }
      digit = 10 - k;
    }
    // Drum 0 is the rightmost, so drums 0, 1, 2 showing 5, 0, 7 give "705"; leading zeros stay.
    out->prepend(QChar('0' + digit));
  }
}

void CRandGene::startDrag() {
  if (isDrumBusy()) return;
  QString digits;
  makeDigiStr(&digits);
  auto* mime = new QMimeData;
  mime->setText(digits);
  mime->setHtml(QLatin1String(kHtmlHead) + digits + QLatin1String(kHtmlTail));
  QDrag* drag = new QDrag(this);
  drag->setMimeData(mime);
  // The drag may end its own life; whatever is left goes with the window's next event round.
  const QPointer<QDrag> guard(drag);
  dragRunner()(drag, Qt::MoveAction);
  if (guard) guard->deleteLater();
}
