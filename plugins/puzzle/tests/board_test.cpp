// The board and the pieces list: drops, pick-ups, refusals, the hint and the completion count.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <memory>

#include "dragsim.h"
#include "pieceslist.h"
#include "puzzlewidget.h"
#include "velliqor/testkit.h"

namespace {

// A piece of one colour, as large as a board cell, so that any pixel of it identifies it.
QPixmap solidPiece(const QColor& colour) {
  QPixmap pixmap(80, 80);
  pixmap.fill(colour);
  return pixmap;
}

// Turns (column, row) into the pixel in the middle of the cell, well away from the grid lines: (3,
// 2) gives (280, 200).
QPoint cellCentre(const QPoint& cell) { return QPoint(cell.x() * 80 + 40, cell.y() * 80 + 40); }

// A pieces list and a board that exchange pieces through simulated drags. Each helper sets where
// the next drag ends and then sends real mouse events, so the widgets' own handlers do the work.
class BoardTest : public ::testing::Test {
protected:
  BoardTest() {
    // The lambda runs directly inside the emit, so completions is up to date as soon as a drag
    // helper returns.
    QObject::connect(&board, &PuzzleWidget::puzzleCompleted, [this] { ++completions; });
    board.resetBoard();
  }

  // Drags the list item at row onto the board cell (or wherever end says).
  void dragFromList(int row, const DragEnd& end) {
    ScopedDragEnd scoped(end);
    // A missing row stops here, before startListDrag asks for the item's rectangle. A failed
    // ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(list.item(row));
    startListDrag(&list, row);
    // Without this check a press that started no drag would look the same as a refused drop.
    ASSERT_EQ(scoped.drags(), 1) << "no drag started from the list";
  }
  void dropOnBoard(int row, const QPoint& cell) { dragFromList(row, {&board, cellCentre(cell)}); }
  // Picks up the board piece in cell and lets the drag end at `end`.
  void dragFromBoard(const QPoint& cell, const DragEnd& end, Qt::MouseButton button = Qt::LeftButton) {
    // The press alone is enough: the board runs the drag within its press handler, so the drag has
    // ended and any refused piece is back when sendMouse returns. The scoped end must therefore
    // outlive the call.
    ScopedDragEnd scoped(end);
    sendMouse(&board, QEvent::MouseButtonPress, cellCentre(cell), button);
  }
  // The homes in list order, which identify the pieces and show where an item was inserted.
  QList<QPoint> listHomes() const {
    QList<QPoint> homes;
    for (int i = 0; i < list.count(); ++i) homes << PiecesList::homeOf(list.item(i));
    return homes;
  }
  // Grabbing renders the widget through its paintEvent, so this checks what is drawn and not just
  // the stored state.
  QColor boardColourAt(const QPoint& pos) { return board.grab().toImage().pixelColor(pos); }

  // Declared first, so the kit is built before the two widgets and destroyed after them.
  CHostTestKit kit;
  PiecesList list;
  PuzzleWidget board;
  int completions = 0;
};

TEST_F(BoardTest, ListItemsCarryThePieceAndItsHome) {
  list.appendPiece(solidPiece(Qt::red), QPoint(3, 4));
  ASSERT_EQ(list.count(), 1);
  QListWidgetItem* item = list.item(0);
  EXPECT_EQ(PiecesList::homeOf(item), QPoint(3, 4));
  EXPECT_EQ(PiecesList::pieceOf(item).toImage().pixelColor(10, 10), QColor(Qt::red));
  // 37 is selectable (1) + drag enabled (4) + enabled (32); an item is neither editable nor a drop
  // target itself.
  EXPECT_EQ(int(item->flags()), 37);
  EXPECT_FALSE(item->icon().isNull());
  EXPECT_EQ(list.palette().color(QPalette::Base), QColor(Qt::darkCyan));
  EXPECT_EQ(board.minimumSize(), QSize(400, 400));
  EXPECT_EQ(board.maximumSize(), QSize(400, 400));
}

TEST_F(BoardTest, CellsAndPieceLookup) {
  struct Case {
    QPoint pos;
    QRect cell;
  };
  // The cases take both ends of the first cell, the first pixel of the next one, the last pixel of
  // the board and a point inside: 250 / 80 = 3 and 130 / 80 = 1 give (240, 80).
  const Case cases[] = {{{0, 0}, {0, 0, 80, 80}},       {{79, 79}, {0, 0, 80, 80}},   {{80, 0}, {80, 0, 80, 80}},
                        {{399, 399}, {320, 320, 80, 80}}, {{250, 130}, {240, 80, 80, 80}}};
  for (const Case& c : cases) EXPECT_EQ(PuzzleWidget::cellRect(c.pos), c.cell) << c.pos.x() << "," << c.pos.y();
  list.appendPiece(solidPiece(Qt::red), QPoint(0, 0));
  dropOnBoard(0, QPoint(2, 1));
  EXPECT_EQ(board.pieceIndexAt(QRect(160, 80, 80, 80)), 0);
  EXPECT_EQ(board.pieceIndexAt(QRect(0, 0, 80, 80)), -1);
}

TEST_F(BoardTest, AllPiecesHomeCompletesOnce) {
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column) list.appendPiece(solidPiece(Qt::blue), QPoint(column, row));
  // One piece first goes to a wrong cell and back to the list.
  dropOnBoard(0, QPoint(4, 4));
  EXPECT_EQ(board.correctCount(), 0);
  dragFromBoard(QPoint(4, 4), {list.viewport(), QPoint(5, 5)});
  EXPECT_EQ(board.pieceCount(), 0);
  EXPECT_EQ(listHomes().last(), QPoint(0, 0));  // appended at the end
  // Each accepted drop removes row 0, so the next piece moves up to it. The limit of 25 ends the
  // loop even if a drop is refused and the list stops shrinking.
  for (int i = 0; i < 25 && list.count() > 0; ++i) dropOnBoard(0, PiecesList::homeOf(list.item(0)));
  EXPECT_EQ(board.pieceCount(), 25);
  EXPECT_EQ(board.correctCount(), 25);
  EXPECT_EQ(completions, 1);
  // Picking up a piece and putting it back completes again.
  dragFromBoard(QPoint(2, 2), {&board, cellCentre(QPoint(2, 2))});
  // The pick-up lowers the count to 24 and the drop raises it to 25 again, which emits a second
  // time.
  EXPECT_EQ(board.correctCount(), 25);
  EXPECT_EQ(completions, 2);
  board.resetBoard();
  EXPECT_EQ(board.pieceCount(), 0);
  EXPECT_EQ(board.correctCount(), 0);
}

TEST_F(BoardTest, DropOnAnOccupiedCellIsRefused) {
  list.appendPiece(solidPiece(Qt::red), QPoint(1, 1));
  list.appendPiece(solidPiece(Qt::green), QPoint(2, 2));
  list.appendPiece(solidPiece(Qt::blue), QPoint(3, 3));
  dropOnBoard(0, QPoint(1, 1));
  // The second piece lies away from its home (2, 2), so only the first one counts as correct.
  dropOnBoard(0, QPoint(0, 0));
  ASSERT_EQ(board.pieceCount(), 2);
  // From the list: the piece stays in the list.
  dropOnBoard(0, QPoint(1, 1));
  EXPECT_EQ(listHomes(), QList<QPoint>({QPoint(3, 3)}));
  EXPECT_EQ(board.pieceCount(), 2);
  // From the board: the piece returns to its old cell, with its count.
  dragFromBoard(QPoint(1, 1), {&board, cellCentre(QPoint(0, 0))});
  // Asks only that some piece lies in the cell, not at which index it was put back.
  EXPECT_EQ(board.pieceIndexAt(QRect(80, 80, 80, 80)) >= 0, true);
  EXPECT_EQ(board.correctCount(), 1);
  EXPECT_EQ(board.dropTarget(), QRect());
}

TEST_F(BoardTest, BoardPieceDroppedNowhereReturnsWithItsCount) {
  list.appendPiece(solidPiece(Qt::red), QPoint(4, 0));
  dropOnBoard(0, QPoint(4, 0));
  ASSERT_EQ(board.correctCount(), 1);
  QWidget elsewhere;  // a widget that takes no drops
  // Covers both ways to fail: no widget under the pointer, and one that refuses the enter event
  // and so never gets the drop.
  for (QWidget* nowhere : {static_cast<QWidget*>(nullptr), &elsewhere}) {
    dragFromBoard(QPoint(4, 0), {nowhere, QPoint(1, 1)});
    EXPECT_EQ(board.pieceCount(), 1);
    // The piece is put back at its old index as well as in its old cell.
    EXPECT_EQ(board.pieceIndexAt(QRect(320, 0, 80, 80)), 0);
    EXPECT_EQ(board.correctCount(), 1);
  }
  EXPECT_EQ(list.count(), 0);
}

TEST_F(BoardTest, BoardPieceMovesBetweenCellsAndToTheList) {
  list.appendPiece(solidPiece(Qt::red), QPoint(0, 1));
  list.appendPiece(solidPiece(Qt::green), QPoint(1, 1));
  dropOnBoard(0, QPoint(0, 0));
  dropOnBoard(0, QPoint(1, 1));
  EXPECT_EQ(board.correctCount(), 1);
  dragFromBoard(QPoint(0, 0), {&board, cellCentre(QPoint(0, 1))});  // into its home
  EXPECT_EQ(board.correctCount(), 2);
  EXPECT_EQ(board.pieceIndexAt(QRect(0, 0, 80, 80)), -1);
  // The count falls at the pick-up; the list's acceptance then keeps the board from putting the
  // piece back.
  dragFromBoard(QPoint(1, 1), {list.viewport(), QPoint(5, 5)});  // out of its home
  EXPECT_EQ(board.correctCount(), 1);
  EXPECT_EQ(board.pieceCount(), 1);
  EXPECT_EQ(listHomes(), QList<QPoint>({QPoint(1, 1)}));
}

TEST_F(BoardTest, ReorderInsideTheListMovesThePieceToTheEnd) {
  for (int column = 0; column < 3; ++column) list.appendPiece(solidPiece(Qt::yellow), QPoint(column, 0));
  dragFromList(0, {list.viewport(), list.visualItemRect(list.item(1)).center()});
  // The drop position does not matter: released over the second item, the piece still goes last.
  EXPECT_EQ(listHomes(), QList<QPoint>({QPoint(1, 0), QPoint(2, 0), QPoint(0, 0)}));
}

TEST_F(BoardTest, RightButtonShowsTheHomeCellUntilDropOrRelease) {
  list.appendPiece(solidPiece(Qt::red), QPoint(3, 2));
  const QPoint home = cellCentre(QPoint(3, 2));
  const QColor lightGrey(Qt::lightGray);
  bool hintWhileHovering = false;
  QColor homeWhileHovering;
  QColor targetWhileHovering;
  // The callback runs between the move and the drop, the only time when both the hint and the drop
  // target can be seen. It writes to the locals above by reference, so they must outlive the drag.
  DragEnd end{&board, cellCentre(QPoint(0, 4)), Qt::LeftButton | Qt::RightButton, [&] {
                hintWhileHovering = board.isHintShown();
                homeWhileHovering = boardColourAt(home);
                targetWhileHovering = boardColourAt(cellCentre(QPoint(0, 4)));
              }};
  dragFromList(0, end);
  EXPECT_TRUE(hintWhileHovering);
  EXPECT_EQ(homeWhileHovering, lightGrey);
  EXPECT_EQ(targetWhileHovering, QColor("#ffcccc"));
  EXPECT_FALSE(board.isHintShown());  // the drop clears it
  // The piece was dropped on (0, 4), so its home cell is empty and shows the plain board colour
  // once the hint is gone.
  EXPECT_EQ(boardColourAt(home), QColor(Qt::gray));

  // Without the right button there is no hint.
  list.appendPiece(solidPiece(Qt::red), QPoint(3, 2));
  end.buttons = Qt::LeftButton;
  // A new target is needed because (0, 4) now holds the first piece and would refuse the drop.
  end.pos = cellCentre(QPoint(1, 4));
  dragFromList(0, end);
  EXPECT_FALSE(hintWhileHovering);
  EXPECT_EQ(homeWhileHovering, QColor(Qt::gray));

  // A hint from a drag that entered and left; releasing the mouse over the board clears it.
  const std::unique_ptr<QMimeData> mime(PieceDrag::encode(solidPiece(Qt::red), QPoint(3, 2)));
  // Only the enter event is sent. With no drop to clear the hint, the release further down has to
  // do it.
  QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime.get(), Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&board, &enter);
  EXPECT_TRUE(board.isHintShown());
  EXPECT_EQ(board.hintHome(), QPoint(3, 2));
  sendMouse(&board, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton);
  EXPECT_FALSE(board.isHintShown());
}

TEST_F(BoardTest, ForeignAndBrokenDataAreIgnored) {
  list.appendPiece(solidPiece(Qt::red), QPoint(0, 0));
  QMimeData text;
  text.setText("0427");
  QMimeData broken;
  broken.setData(PieceDrag::kMimeType, "not a piece");
  // Well-formed data whose home column 5 lies outside the board's columns 0 to 4.
  const std::unique_ptr<QMimeData> offBoard(PieceDrag::encode(solidPiece(Qt::red), QPoint(5, 0)));
  for (const QMimeData* mime : {&text, &broken, offBoard.get()}) {
    for (QWidget* target : {static_cast<QWidget*>(&board), list.viewport()}) {
      // On the board (40, 40) is the middle of a free cell, so the refusal can only come from the
      // data.
      EXPECT_EQ(deliverDrag(mime, {target, QPoint(40, 40)}), Qt::IgnoreAction);
    }
  }
  EXPECT_EQ(board.pieceCount(), 0);
  EXPECT_EQ(list.count(), 1);
  // No refused drag may leave a cell marked.
  EXPECT_EQ(board.dropTarget(), QRect());
}

}  // namespace
