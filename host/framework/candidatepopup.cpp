/*
 * Offers a list of candidates in a popup and reports how it was left: chosen with an index, or
 * dismissed. The constructor fills the list and showBeside sizes, places and shows it. Clicks and
 * keys lead to choose, while any other way of closing leads to hideEvent; answered_ lets the first
 * outcome win, so an instance serves for one question.
 */
#include "velliqor/candidatepopup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {
// Between the ink and the list, in pixels.
constexpr int kGap = 8;
}  // namespace

CCandidatePopup::CCandidatePopup(const QStringList& candidates) {
  setWindowFlags(Qt::Popup);
  setObjectName(QStringLiteral("handwritingcandidates"));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont larger = font();
  larger.setPointSizeF(larger.pointSizeF() * 1.5);
  setFont(larger);
  const int count = qMin(candidates.size(), kMaximumCandidates);
  for (int i = 0; i < count; ++i) {
    QString text = candidates[i];
    text.replace(QLatin1String("\r\n"), QString(QChar(0x23CE)));  // one row per candidate
    // The text is filled in last, so a "%1" inside a candidate is not taken for a placeholder.
    addItem(QStringLiteral("%1  %2").arg(i + 1).arg(text));
  }
  if (count > 0) setCurrentRow(0);
  connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(row(item)); });
}

void CCandidatePopup::showBeside(const QRect& globalRect) {
  const int width = sizeHintForColumn(0) + 2 * frameWidth() + 16;
  const int height = qMax(1, count()) * sizeHintForRow(0) + 2 * frameWidth();
  resize(width, height);
  QScreen* screen = QGuiApplication::screenAt(globalRect.center());
  const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(4096, 4096));
  QPoint corner(globalRect.right() + kGap, globalRect.top());
  // The right side is preferred. With ink from x 1700 to 1850, a width of 200 and a screen ending
  // at 1919, 1858 + 200 is too far, so the list goes to 1700 - 8 - 200 = 1492.
  if (corner.x() + width > area.right()) corner.setX(globalRect.left() - kGap - width);
  // The inner qMax keeps the upper bound from falling below the lower one, as qBound requires,
  // when the list is wider than the screen.
  corner.setX(qBound(area.left(), corner.x(), qMax(area.left(), area.right() - width)));
  corner.setY(qBound(area.top(), corner.y(), qMax(area.top(), area.bottom() - height)));
  move(corner);
  show();
  setFocus();
}

void CCandidatePopup::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_1 && key <= Qt::Key_9) {
    const int index = key - Qt::Key_1;
    // Key 3 picks index 2. A digit beyond the list is swallowed, leaving the popup open.
    if (index < count()) choose(index);
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (count() > 0) choose(qMax(0, currentRow()));
    return;
  }
  if (key == Qt::Key_Escape) {
    // hideEvent follows from this and emits dismissed.
    hide();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void CCandidatePopup::hideEvent(QHideEvent* event) {
  QListWidget::hideEvent(event);
  if (answered_) return;
  answered_ = true;
  emit dismissed();
}

void CCandidatePopup::choose(int index) {
  if (answered_) return;
  // Must be set before hide, which calls hideEvent at once; otherwise dismissed would be emitted
  // ahead of chosen.
  answered_ = true;
  hide();
  emit chosen(index);
}
