#pragma once
// A puzzle window: a picture of the page as it was when the window opened, cut into 25 shuffled
// pieces in a list beside an empty board.
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QWidget>

class PiecesList;
class PuzzleWidget;

class PuzzleWindow : public QWidget {
  Q_OBJECT
public:
  explicit PuzzleWindow(QWidget* parent = nullptr);
  ~PuzzleWindow() override;

  // Sets the (translated) window title.
  void retitle();

  PiecesList* piecesList() const { return m_piecesList; }
  PuzzleWidget* board() const { return m_board; }
  QPixmap pageImage() const { return m_pageImage; }

  // Very large content is captured at a whole fraction of its size, each side at most 5000 pixels
  // unless the fraction would be below one.
  static QSize limitCaptureSize(const QSize& size);
  // Where piece (column, row) lies in the 400 x 400 puzzle picture.
  static QRect pieceRect(int column, int row);

public slots:
  // Cuts the picture into the pieces, shuffles them into the list and clears the board.
  void setupPuzzle();

private slots:
  void setCompleted();

private:
  void capturePage();
  void shufflePieces();

  QPixmap m_pageImage;
  PiecesList* m_piecesList;
  PuzzleWidget* m_board;
};
