/*
 * Keeps the pieces lying on the board in three parallel lists, so one index names a piece's
 * picture, its cell and its home. A mouse press takes the piece out of the lists and runs the
 * whole drag inside the press handler, while the drag and drop handlers mark the target cell and
 * append an accepted piece. The correct count falls when a piece is picked up from its home and
 * rises when one lands or is put back there, so list and count changes have to stay paired.
 */
#include "puzzlewidget.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include "piecedrag.h"

namespace {
constexpr int kPieceSize = 80;
constexpr int kCellsPerSide = 5;
constexpr int kPieceCount = kCellsPerSide * kCellsPerSide;
}  // namespace

PuzzleWidget::PuzzleWidget(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  // Equal minimum and maximum sizes fix the widget at 400 x 400, so the grid covers it exactly.
  setMinimumSize(kPieceSize * kCellsPerSide, kPieceSize * kCellsPerSide);
  setMaximumSize(kPieceSize * kCellsPerSide, kPieceSize * kCellsPerSide);
}

PuzzleWidget::~PuzzleWidget() = default;

void PuzzleWidget::resetBoard() {
  m_pixmaps.clear();
  m_cells.clear();
  m_homes.clear();
  m_dropTarget = QRect();
  m_correctCount = 0;
  update();
}

// Integer division drops the offset inside the cell: (170, 95) gives column 2, row 1 and so the
// rectangle at (160, 80).
QRect PuzzleWidget::cellRect(const QPoint& pos) {
  return QRect(pos.x() / kPieceSize * kPieceSize, pos.y() / kPieceSize * kPieceSize, kPieceSize, kPieceSize);
}

// The match is exact, so cell must have the corner and size that cellRect produces.
int PuzzleWidget::pieceIndexAt(const QRect& cell) const { return m_cells.indexOf(cell); }

// home is in grid units, cell in pixels: the cell at (240, 160) is home for (3, 2).
bool PuzzleWidget::isHome(const QPoint& home, const QRect& cell) {
  return home == QPoint(cell.left() / kPieceSize, cell.top() / kPieceSize);
}

void PuzzleWidget::insertPiece(int index, const QPixmap& pixmap, const QRect& cell, const QPoint& home) {
  m_pixmaps.insert(index, pixmap);
  m_cells.insert(index, cell);
  m_homes.insert(index, home);
}

void PuzzleWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (!PieceDrag::hasPiece(event->mimeData())) {
    event->ignore();
    return;
  }
  m_bHint = event->mouseButtons() & Qt::RightButton;
  if (m_bHint) {
    PieceDrag::decodeHome(event->mimeData(), &m_hintHome);
    update();
  }
  event->accept();
}

void PuzzleWidget::dragMoveEvent(QDragMoveEvent* event) {
  const QRect cell = cellRect(event->pos());
  // Joins the cell marked before with the one under the pointer, so the old mark is also erased
  // when the new cell is refused.
  const QRect repaint = m_dropTarget.united(cell);
  if (PieceDrag::hasPiece(event->mimeData()) && pieceIndexAt(cell) == -1) {
    m_bHint = event->mouseButtons() & Qt::RightButton;
    PieceDrag::decodeHome(event->mimeData(), &m_hintHome);
    update();
    m_dropTarget = cell;
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    m_dropTarget = QRect();
    event->ignore();
  }
  update(repaint);
}

void PuzzleWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  const QRect old = m_dropTarget;
  m_dropTarget = QRect();
  update(old);
  event->accept();
}

void PuzzleWidget::dropEvent(QDropEvent* event) {
  const QRect cell = cellRect(event->pos());
  QPixmap pixmap;
  QPoint home;
  if (pieceIndexAt(cell) == -1 && PieceDrag::decode(event->mimeData(), &pixmap, &home)) {
    m_hintHome = home;
    insertPiece(m_pixmaps.size(), pixmap, cell, home);
    m_dropTarget = QRect();
    update(cell);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Only a piece landing home is counted. The 25th emits while this handler is still running,
    // and inside the press handler too if the piece came from this board.
    if (isHome(home, cell) && ++m_correctCount == kPieceCount) emit puzzleCompleted();
  } else {
    m_dropTarget = QRect();
    event->ignore();
  }
  m_bHint = false;
  update();
}

void PuzzleWidget::mousePressEvent(QMouseEvent* event) {
  const QRect cell = cellRect(event->pos());
  const int index = pieceIndexAt(cell);
  if (index == -1) return;
  m_bHint = event->buttons() & Qt::RightButton;
  m_hintHome = m_homes.at(index);
  // The piece leaves the lists before the drag starts, which makes its own cell free to drop on
  // again.
  const QPixmap pixmap = m_pixmaps.takeAt(index);
  m_cells.removeAt(index);
  m_homes.removeAt(index);
  if (m_bHint) update();
  const QPoint home = m_hintHome;
  if (isHome(home, cell)) --m_correctCount;
  update(cell);

  auto* drag = new QDrag(this);
  drag->setMimeData(PieceDrag::encode(pixmap, home));
  drag->setHotSpot(event->pos() - cell.topLeft());
  drag->setPixmap(pixmap);
  // A move means the target took the piece; if that was this board, dropEvent has already stored
  // and counted it.
  if (PieceDrag::exec(drag) == Qt::MoveAction) return;
  // Dropped nowhere or refused: the piece goes back where it lay. A game set up meanwhile has
  // fewer pieces than the index.
  insertPiece(qMin(index, m_pixmaps.size()), pixmap, cell, home);
  update(cell);
  // Restores the count taken off at pick-up without emitting, so a refused drag from a finished
  // board does not complete it again.
  if (isHome(home, cell)) ++m_correctCount;
}

void PuzzleWidget::mouseReleaseEvent(QMouseEvent*) {
  m_bHint = false;
  update();
}

void PuzzleWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::gray);
  for (int column = 0; column < kCellsPerSide; ++column) {
    for (int row = 0; row < kCellsPerSide; ++row) {
      const bool hinted = m_bHint && m_hintHome == QPoint(column, row);
      painter.setBrush(hinted ? Qt::lightGray : Qt::gray);
      painter.setPen(QPen(Qt::black));
      painter.drawRect(column * kPieceSize, row * kPieceSize, kPieceSize, kPieceSize);
    }
  }
  if (m_dropTarget.isValid()) {
    painter.setBrush(QColor("#ffcccc"));
    painter.setPen(Qt::NoPen);
    painter.drawRect(m_dropTarget.adjusted(0, 0, -1, -1));
  }
  for (int i = 0; i < m_pixmaps.size(); ++i) painter.drawPixmap(m_cells.at(i), m_pixmaps.at(i));
}
