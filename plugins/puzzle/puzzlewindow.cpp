#include "puzzlewindow.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <limits>

#include "picturescale.h"
#include "pieceslist.h"
#include "puzzlewidget.h"
#include "shufflerandom.h"
#include "velliqor/log.h"
#include "velliqor/messagebox.h"
#include "velliqor/selectionmanager.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"

namespace {
constexpr int kCaptureLimit = 5000;
constexpr int kPuzzleSize = 400;
constexpr int kPieceSize = 80;
constexpr int kCellsPerSide = 5;

// Whole pixels of a scene length. Ink placed far apart spans more than an int holds; such a page is
// captured at the largest size and shrunk by the capture limit like any other large page.
int wholePixels(qreal length) {
  constexpr int kLongest = std::numeric_limits<int>::max();
  if (length >= kLongest) return kLongest;
  return length > 0 ? static_cast<int>(length) : 0;  // NaN measures nothing
}

// The scene area of everything on the page and its size in whole pixels. Selecting all to measure
// leaves nothing selected afterwards.
void getSceneRectAndImageSizeToExport(QRectF& sceneRect, QSize& size) {
  VELLIQOR_TRACE_SCOPE("puzzlewindow", "getSceneRectAndImageSizeToExport");
  CSelectionManager* selection = CVelliqor::getSelectionManager();
  selection->selectAll(true);
  sceneRect = selection->selectedItemsRect();
  size = QSize(wholePixels(sceneRect.width()), wholePixels(sceneRect.height()));
  selection->clearSelection();
}
}  // namespace

PuzzleWindow::PuzzleWindow(QWidget* parent)
    : QWidget(parent), m_piecesList(new PiecesList), m_board(new PuzzleWidget) {
  auto* layout = new QHBoxLayout;
  connect(m_board, &PuzzleWidget::puzzleCompleted, this, &PuzzleWindow::setCompleted, Qt::QueuedConnection);
  layout->addWidget(m_piecesList);
  layout->addWidget(m_board);
  setLayout(layout);
  setAcceptDrops(false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  retitle();
  capturePage();
  setupPuzzle();
}

PuzzleWindow::~PuzzleWindow() = default;

void PuzzleWindow::retitle() { setWindowTitle(tr("Puzzle")); }

QSize PuzzleWindow::limitCaptureSize(const QSize& size) {
  int w = size.width();
  int h = size.height();
  if (w > kCaptureLimit || h > kCaptureLimit) {
    const int factor = qMax(w, h) / kCaptureLimit;
    // A thin side keeps a pixel: a page a line high is still a picture.
    w = qMax(1, w / factor);
    h = qMax(1, h / factor);
  }
  return QSize(w, h);
}

QRect PuzzleWindow::pieceRect(int column, int row) {
  return QRect(column * kPieceSize, row * kPieceSize, kPieceSize, kPieceSize);
}

void PuzzleWindow::capturePage() {
  QGraphicsScene* scene = CVelliqor::getView()->scene();
  QRectF sceneRect;
  QSize size;
  getSceneRectAndImageSizeToExport(sceneRect, size);
  size = limitCaptureSize(size);
  if (size.isEmpty()) return;  // nothing on the page: the picture stays empty

  m_pageImage = QPixmap(size);
  QPainter painter(&m_pageImage);
  // Qt 5 folds its high-quality antialiasing into plain antialiasing.
  painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
  const QRect target(QPoint(0, 0), size);
  CWorkspace* workspace = CVelliqor::getWorkspace();
  if (CTopic* topic = workspace->getCurrentTopic()) {
    topic->drawBackground(&painter, target, workspace->getCurrentPaper(), false);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  scene->render(&painter, target, sceneRect, Qt::KeepAspectRatio);
  painter.end();
}

void PuzzleWindow::setupPuzzle() {
  if (qMin(m_pageImage.width(), m_pageImage.height()) == 0) {
    CSimpleMessageBox box(tr("Puzzle"), tr("No image."), QMessageBox::Warning, QMessageBox::Ok, 0, 0, nullptr,
                          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
  }
  m_pageImage = scaledOnThisThread(m_pageImage, QSize(kPuzzleSize, kPuzzleSize));
  if (m_pageImage.isNull()) {
    // Nothing to cut, or no memory to scale it: blank pieces, which the list can show and the user
    // can still place.
    m_pageImage = QPixmap(kPuzzleSize, kPuzzleSize);
    m_pageImage.fill(Qt::white);
  }
  m_piecesList->clear();
  for (int row = 0; row < kCellsPerSide; ++row) {
    for (int column = 0; column < kCellsPerSide; ++column) {
      m_piecesList->appendPiece(m_pageImage.copy(pieceRect(column, row)), QPoint(column, row));
    }
  }
  shufflePieces();
  m_board->resetBoard();
}

void PuzzleWindow::shufflePieces() {
  ShuffleRandom random(static_cast<unsigned int>(QCursor::pos().x() ^ QCursor::pos().y()));
  for (int i = 0; i < m_piecesList->count(); ++i) {
    const int r = random.next();
    if (static_cast<int>(2.0 * r / 32768.0) == 1) m_piecesList->insertItem(0, m_piecesList->takeItem(i));
  }
}

void PuzzleWindow::setCompleted() {
  const int answer = QMessageBox::information(this, tr("Puzzle Completed"),
                                              tr("Congratulations!\nYou have completed the puzzle!"),
                                              QMessageBox::Retry | QMessageBox::Close);
  if (answer == QMessageBox::Close) close();
  setupPuzzle();
}
