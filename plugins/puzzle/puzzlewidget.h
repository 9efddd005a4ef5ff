#pragma once
// The puzzle board: 5 x 5 cells of 80 x 80 pixels that pieces are dropped on, picked up from and
// dragged between. It counts the pieces lying in their home cell and tells when all 25 do.
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

class PuzzleWidget : public QWidget {
  Q_OBJECT
public:
  explicit PuzzleWidget(QWidget* parent = nullptr);
  ~PuzzleWidget() override;

  // No pieces, no drop target, no piece in place.
  void resetBoard();

  // The cell under a board position.
  static QRect cellRect(const QPoint& pos);
  // Index of the piece lying in cell, -1 when the cell is free.
  int pieceIndexAt(const QRect& cell) const;

  int pieceCount() const { return m_pixmaps.size(); }
  int correctCount() const { return m_correctCount; }
  QRect dropTarget() const { return m_dropTarget; }
  bool isHintShown() const { return m_bHint; }
  QPoint hintHome() const { return m_hintHome; }

signals:
  void puzzleCompleted();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  static bool isHome(const QPoint& home, const QRect& cell);
  void insertPiece(int index, const QPixmap& pixmap, const QRect& cell, const QPoint& home);

  QList<QPixmap> m_pixmaps;
  QList<QRect> m_cells;
  QList<QPoint> m_homes;
  QRect m_dropTarget;
  int m_correctCount = 0;
  bool m_bHint = false;
  QPoint m_hintHome;
};
