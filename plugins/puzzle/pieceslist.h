#pragma once
// The loose pieces of a puzzle window: an icon list that pieces are dragged out of and dropped into.
#include <QListWidget>
#include <QPixmap>
#include <QPoint>

class PiecesList : public QListWidget {
  Q_OBJECT
public:
  explicit PiecesList(QWidget* parent = nullptr);
  ~PiecesList() override;

  // Adds a piece at the end of the list.
  void appendPiece(const QPixmap& pixmap, const QPoint& home);
  static QPixmap pieceOf(const QListWidgetItem* item);
  static QPoint homeOf(const QListWidgetItem* item);

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
};
