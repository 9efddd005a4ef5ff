// The puzzle window: page capture, cutting, shuffling, the empty page and completion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <boost/shared_ptr.hpp>

#include "dragsim.h"
#include "pieceslist.h"
#include "puzzlewidget.h"
#include "puzzlewindow.h"
#include "velliqor/component.h"
#include "velliqor/log.h"
#include "velliqor/paper.h"
#include "velliqor/selectionmanager.h"
#include "velliqor/testkit.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"

namespace {

// Blocks of 80 x 80 in 25 distinct colours, one per cell of a 400 x 400 picture.
QColor blockColour(int column, int row) { return QColor(40 + column * 50, 40 + row * 50, 120); }

QPixmap blockPicture() {
  QPixmap pixmap(400, 400);
  QPainter painter(&pixmap);
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column)
      painter.fillRect(PuzzleWindow::pieceRect(column, row), blockColour(column, row));
  return pixmap;
}

QPixmap halves(const QSize& size, const QColor& left, const QColor& right) {
  QPixmap pixmap(size);
  QPainter painter(&pixmap);
  painter.fillRect(0, 0, size.width() / 2, size.height(), left);
  painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
  return pixmap;
}

boost::shared_ptr<CComponent> putImage(const QPixmap& pixmap, const QPointF& at) {
  boost::shared_ptr<CComponent> image = CComponent::create("image");
  image->setPropertyValue("imagepixmap", pixmap);
  image->setPropertyValue("position", at);
  image->setPropertyValue("boundingrect", QRectF(QPointF(0, 0), pixmap.size()));
  EXPECT_TRUE(CVelliqor::invokeInsertCommand(image, -1, -1));
  return image;
}

QList<QPoint> homesOf(const PiecesList* list) {
  QList<QPoint> homes;
  for (int i = 0; i < list->count(); ++i) homes << PiecesList::homeOf(list->item(i));
  return homes;
}

bool sameColour(const QColor& a, const QColor& b) {
  return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// Answers the next modal message box with `button` and keeps what it showed.
struct BoxAnswer {
  QString title;
  QString text;
  QMessageBox::StandardButtons buttons;
  void answerNext(QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      title = box->windowTitle();
      text = box->text();
      buttons = box->standardButtons();
      box->button(button)->click();
    });
  }
};

class WindowTest : public ::testing::Test {
protected:
  // Puts the first `pieces` pieces of the list into their home cells.
  static void solve(PuzzleWindow& window, int pieces = 25) {
    PiecesList* list = window.piecesList();
    for (int i = 0; i < pieces && list->count() > 0; ++i) {
      const QPoint home = PiecesList::homeOf(list->item(0));
      ScopedDragEnd end({window.board(), QPoint(home.x() * 80 + 40, home.y() * 80 + 40)});
      startListDrag(list, 0);
      ASSERT_EQ(end.drags(), 1);
    }
  }
  CHostTestKit kit;
};

TEST_F(WindowTest, CaptureLimitDividesByAWholeFactor) {
  struct Case {
    QSize in;
    QSize out;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}},           {{5000, 5000}, {5000, 5000}}, {{5001, 300}, {5001, 300}},
      {{300, 9999}, {300, 9999}}, {{10000, 601}, {5000, 300}},  {{14999, 14999}, {7499, 7499}},
      {{15000, 10}, {5000, 3}},   {{1200, 20001}, {300, 5000}}, {{20000, 3}, {5000, 1}},
      {{3, 2147483647}, {1, 5000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PuzzleWindow::limitCaptureSize(c.in), c.out) << c.in.width() << "x" << c.in.height();
  }
}

TEST_F(WindowTest, PageIsCutIntoTwentyFivePiecesOfTheirCells) {
  struct Case {
    int column;
    int row;
    QRect rect;
  };
  const Case cases[] = {{0, 0, {0, 0, 80, 80}},     {4, 0, {320, 0, 80, 80}},   {0, 4, {0, 320, 80, 80}},
                        {2, 3, {160, 240, 80, 80}}, {4, 4, {320, 320, 80, 80}}, {1, 2, {80, 160, 80, 80}}};
  for (const Case& c : cases) EXPECT_EQ(PuzzleWindow::pieceRect(c.column, c.row), c.rect);

  putImage(blockPicture(), QPointF(1000, 700));
  PuzzleWindow window;
  EXPECT_EQ(window.windowTitle(), "Puzzle");
  EXPECT_EQ(window.pageImage().size(), QSize(400, 400));
  PiecesList* list = window.piecesList();
  ASSERT_EQ(list->count(), 25);
  QSet<int> seen;
  for (int i = 0; i < list->count(); ++i) {
    const QPoint home = PiecesList::homeOf(list->item(i));
    seen.insert(home.y() * 5 + home.x());
    const QImage piece = PiecesList::pieceOf(list->item(i)).toImage();
    EXPECT_EQ(piece.size(), QSize(80, 80));
    for (const QPoint& at : {QPoint(5, 5), QPoint(40, 40), QPoint(74, 74)}) {
      EXPECT_TRUE(sameColour(piece.pixelColor(at), blockColour(home.x(), home.y())))
          << "piece " << home.x() << "," << home.y();
    }
  }
  EXPECT_EQ(seen.size(), 25);
  EXPECT_EQ(window.board()->pieceCount(), 0);
}

TEST_F(WindowTest, WidePageIsStretchedToTheSquare) {
  putImage(halves(QSize(800, 200), Qt::red, Qt::blue), QPointF(0, 0));
  PuzzleWindow window;
  const QImage picture = window.pageImage().toImage();
  ASSERT_EQ(picture.size(), QSize(400, 400));
  for (int y : {5, 200, 394}) {
    EXPECT_TRUE(sameColour(picture.pixelColor(5, y), Qt::red)) << y;
    EXPECT_TRUE(sameColour(picture.pixelColor(394, y), Qt::blue)) << y;
  }
}

TEST_F(WindowTest, PageBackgroundShowsThroughTheContent) {
  CVelliqor::getWorkspace()->getCurrentPaper()->setPropertyValue("backgroundbrush", QBrush(Qt::green));
  QPixmap halfClear(200, 200);
  halfClear.fill(Qt::transparent);
  QPainter(&halfClear).fillRect(0, 0, 100, 200, Qt::red);
  putImage(halfClear, QPointF(300, 300));
  PuzzleWindow window;
  const QImage picture = window.pageImage().toImage();
  EXPECT_TRUE(sameColour(picture.pixelColor(100, 200), Qt::red));
  EXPECT_TRUE(sameColour(picture.pixelColor(300, 200), Qt::green));
}

TEST_F(WindowTest, CaptureClearsTheSelectionAndTraces) {
  putImage(blockPicture(), QPointF(0, 0));
  CVelliqor::getSelectionManager()->selectAll(true);
  ASSERT_EQ(CVelliqor::getSelectionManager()->selectedCount(), 1);
  CLogSystem::setLevel("TRACE");
  PuzzleWindow window;
  EXPECT_EQ(CVelliqor::getSelectionManager()->selectedCount(), 0);
  const QStringList lines = kit.logLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains(QRegularExpression("^TRACE puzzlewindow\\(\\d+\\) Enter getSceneRectAndImageSizeToExport$")));
  EXPECT_TRUE(lines[1].contains("Exit getSceneRectAndImageSizeToExport"));
  // The selection frame is not part of the picture.
  EXPECT_TRUE(sameColour(window.pageImage().toImage().pixelColor(0, 0), blockColour(0, 0)));
}

TEST_F(WindowTest, ShuffleFollowsTheCursorPosition) {
  putImage(blockPicture(), QPointF(0, 0));
  QCursor::setPos(123, 45);
  PuzzleWindow first;
  PuzzleWindow second;
  EXPECT_EQ(homesOf(first.piecesList()), homesOf(second.piecesList()));
  QList<QPoint> reading;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column) reading << QPoint(column, row);
  EXPECT_NE(homesOf(first.piecesList()), reading);
  QCursor::setPos(321, 54);
  PuzzleWindow third;
  EXPECT_NE(homesOf(third.piecesList()), homesOf(first.piecesList()));
}

// Ink or pictures placed so far apart that the page spans more pixels than an int holds: the page is
// still captured, shrunk like any large page, and not taken for an empty one.
TEST_F(WindowTest, PageSpreadBeyondAnyPictureSizeIsStillCaptured) {
  struct Case {
    QPointF far;
  };
  const Case cases[] = {{{3e9, 0}}, {{0, 3e9}}, {{1e15, 1e15}}};
  putImage(blockPicture(), QPointF(0, 0));
  for (const Case& c : cases) {
    putImage(blockPicture(), c.far);  // each case spreads the page further
    PuzzleWindow window;
    EXPECT_TRUE(kit.messageBoxes().isEmpty()) << c.far.x() << "," << c.far.y();
    EXPECT_EQ(window.pageImage().size(), QSize(400, 400));
    EXPECT_EQ(window.piecesList()->count(), 25);
  }
}

// Qt hands work to a thread it is about to start; when the start fails (no memory for a stack, the
// process limit reached) that work is lost and whoever waits for it waits for ever. The pool's
// threads are made to fail to start here by asking for a stack no machine has.
class ThreadsThatCannotStart {
public:
  ThreadsThatCannotStart() : stackSize_(pool()->stackSize()) {
    pool()->waitForDone();  // no idle thread left to take the work
    pool()->setStackSize(4096);
  }
  ~ThreadsThatCannotStart() { pool()->setStackSize(stackSize_); }

private:
  static QThreadPool* pool() { return QThreadPool::globalInstance(); }
  uint stackSize_;
};

// Ends the test program when the scope is not left in time: a hang fails the test instead of
// stopping the run.
class Watchdog {
public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return left_; })) {
            std::fprintf(stderr, "still not done after %lld s\n", static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      left_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool left_ = false;
  std::thread thread_;
};

TEST_F(WindowTest, PictureIsCutEvenWhenNoThreadCanStart) {
  struct Case {
    QSize picture;  // pages smaller, equal to and larger than the puzzle, and shaped unlike it
  };
  const Case cases[] = {{{1000, 700}}, {{400, 400}}, {{399, 399}}, {{3000, 90}}, {{120, 2500}}};
  for (const Case& c : cases) {
    const boost::shared_ptr<CComponent> picture = putImage(halves(c.picture, Qt::red, Qt::blue), QPointF(0, 0));
    {
      ThreadsThatCannotStart starved;
      Watchdog watchdog(std::chrono::seconds(30));
      PuzzleWindow window;
      const QImage image = window.pageImage().toImage();
      ASSERT_EQ(image.size(), QSize(400, 400)) << c.picture.width() << "x" << c.picture.height();
      EXPECT_TRUE(sameColour(image.pixelColor(100, 200), Qt::red)) << image.pixelColor(100, 200).name().toStdString();
      EXPECT_TRUE(sameColour(image.pixelColor(300, 200), Qt::blue)) << image.pixelColor(300, 200).name().toStdString();
      EXPECT_EQ(window.piecesList()->count(), 25);
    }
    ASSERT_TRUE(CVelliqor::invokeRemoveCommand(picture->getID()));
  }
}

TEST_F(WindowTest, EmptyPageWarnsAndStillMakesAGame) {
  PuzzleWindow window;
  ASSERT_EQ(kit.messageBoxes().size(), 1);
  const CMessageBoxRecord box = kit.messageBoxes()[0];
  EXPECT_EQ(box.title, "Puzzle");
  EXPECT_EQ(box.text, "No image.");
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(window.piecesList()->count(), 25);
  solve(window);
  EXPECT_EQ(window.board()->correctCount(), 25);
  BoxAnswer answer;
  answer.answerNext(QMessageBox::Close);
  CHostTestKit::processEvents();
  EXPECT_EQ(answer.title, "Puzzle Completed");
}

TEST_F(WindowTest, CompletionOffersRetryOrClose) {
  putImage(blockPicture(), QPointF(0, 0));
  for (QMessageBox::StandardButton button : {QMessageBox::Retry, QMessageBox::Close}) {
    QCursor::setPos(1, 2);
    PuzzleWindow window;
    window.show();
    QCursor::setPos(7, 99);  // the next game is shuffled anew
    const QList<QPoint> before = homesOf(window.piecesList());
    solve(window);
    ASSERT_EQ(window.board()->pieceCount(), 25);
    BoxAnswer answer;
    answer.answerNext(button);
    EXPECT_EQ(answer.title, QString());  // queued: nothing yet
    CHostTestKit::processEvents();
    EXPECT_EQ(answer.title, "Puzzle Completed");
    EXPECT_EQ(answer.text, "Congratulations!\nYou have completed the puzzle!");
    EXPECT_EQ(answer.buttons, QMessageBox::Retry | QMessageBox::Close);
    EXPECT_EQ(window.isVisible(), button == QMessageBox::Retry);
    // A new game of the same picture either way.
    EXPECT_EQ(window.board()->pieceCount(), 0);
    EXPECT_EQ(window.board()->correctCount(), 0);
    ASSERT_EQ(window.piecesList()->count(), 25);
    EXPECT_NE(homesOf(window.piecesList()), before);
    EXPECT_EQ(window.pageImage().size(), QSize(400, 400));
  }
}

TEST_F(WindowTest, NewGameSetUpDuringADragKeepsItsPieces) {
  putImage(blockPicture(), QPointF(0, 0));
  struct Case {
    const char* what;
    int placed;       // pieces on the board before the drag
    bool fromList;    // else the last placed piece is picked up from the board
    int boardPieces;  // afterwards
  } cases[] = {
      // The 25th piece completes the puzzle; its list item is gone with the old game.
      {"last piece from the list", 24, true, 0},
      // A completion arrives meanwhile; dropped nowhere, the piece goes back to its cell at the end of
      // the new, empty board (its old index lies past that end).
      {"board piece dropped nowhere", 3, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PuzzleWindow window;
    window.show();
    const QPoint lastHome = PiecesList::homeOf(window.piecesList()->item(c.fromList ? c.placed : c.placed - 1));
    solve(window, c.placed);
    ASSERT_EQ(window.board()->pieceCount(), c.placed);
    BoxAnswer answer;
    const auto newGame = [&] {
      if (!c.fromList) emit window.board()->puzzleCompleted();
      answer.answerNext(QMessageBox::Retry);
      CHostTestKit::processEvents();
    };
    const QPoint centre(lastHome.x() * 80 + 40, lastHome.y() * 80 + 40);
    if (c.fromList) {
      ScopedDragEnd end({window.board(), centre, Qt::LeftButton, {}, newGame});
      startListDrag(window.piecesList(), 0);
    } else {
      ScopedDragEnd end({nullptr, QPoint(1, 1), Qt::LeftButton, {}, newGame});
      sendMouse(window.board(), QEvent::MouseButtonPress, centre, Qt::LeftButton);
    }
    EXPECT_EQ(answer.title, "Puzzle Completed");
    EXPECT_EQ(window.piecesList()->count(), 25);
    EXPECT_EQ(window.board()->pieceCount(), c.boardPieces);
    EXPECT_EQ(window.board()->correctCount(), c.boardPieces);
    if (c.boardPieces) {
      EXPECT_EQ(window.board()->pieceIndexAt(PuzzleWidget::cellRect(centre)), 0);
    }
  }
}

}  // namespace
