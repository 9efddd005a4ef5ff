/*
 * Holds the loose pieces as icon items and exchanges them by drag and drop. startDrag packs the
 * current item through PieceDrag, and dropEvent unpacks a piece and appends it. A drop adds a new
 * item, and the side that began the drag removes the old one once the move is reported, so a
 * refused drop loses no piece.
 */
#include "pieceslist.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMimeData>
#include <QPersistentModelIndex>

#include "piecedrag.h"

PiecesList::PiecesList(QWidget* parent) : QListWidget(parent) {
  setDragEnabled(true);
  setViewMode(QListView::IconMode);
  setIconSize(QSize(60, 60));
  setSpacing(10);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  QPalette colours = palette();
  colours.setBrush(QPalette::Base, QBrush(Qt::darkCyan, Qt::SolidPattern));
  setPalette(colours);
}

PiecesList::~PiecesList() = default;

void PiecesList::appendPiece(const QPixmap& pixmap, const QPoint& home) {
  auto* item = new QListWidgetItem(this);
  item->setIcon(QIcon(pixmap));
  // The pixmap is stored beside the icon so that pieceOf returns it as it was given, not at the 60
  // by 60 icon size. The home cell takes the next role.
  item->setData(Qt::UserRole, QVariant(pixmap));
  item->setData(Qt::UserRole + 1, home);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
}

QPixmap PiecesList::pieceOf(const QListWidgetItem* item) { return item->data(Qt::UserRole).value<QPixmap>(); }

QPoint PiecesList::homeOf(const QListWidgetItem* item) { return item->data(Qt::UserRole + 1).toPoint(); }

void PiecesList::dragEnterEvent(QDragEnterEvent* event) {
  if (PieceDrag::hasPiece(event->mimeData())) event->accept();
  else event->ignore();
}

void PiecesList::dragMoveEvent(QDragMoveEvent* event) {
  if (PieceDrag::hasPiece(event->mimeData())) {
    // Sets the action whatever the source proposed, because startDrag removes its item only for a
    // move.
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void PiecesList::dropEvent(QDropEvent* event) {
  QPixmap pixmap;
  QPoint home;
  if (!PieceDrag::decode(event->mimeData(), &pixmap, &home)) {
    event->ignore();
    return;
  }
  // The piece goes to the end of the list, wherever it was dropped.
  appendPiece(pixmap, home);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void PiecesList::startDrag(Qt::DropActions) {
  QListWidgetItem* item = currentItem();
  if (!item) return;
  const QPixmap pixmap = pieceOf(item);
  auto* drag = new QDrag(this);
  drag->setMimeData(PieceDrag::encode(pixmap, homeOf(item)));
  // Holds the piece at its centre: a pixmap 60 wide and 60 high is gripped at (30, 30).
  drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
  drag->setPixmap(pixmap);
  // A drop onto this list appends a copy first, and a completed puzzle may set up a new game
  // before the drag returns: the persistent index finds the dragged item, or tells it is gone.
  const QPersistentModelIndex dragged(indexFromItem(item));
  // Dropping row 2 of 5 back onto this list makes 6 items, and removing row 2 leaves 5. The row is
  // read after the drag, when it is up to date. takeItem only detaches the item, so it is deleted
  // here.
  if (PieceDrag::exec(drag) == Qt::MoveAction && dragged.isValid()) delete takeItem(dragged.row());
}
