// Freehand ink on the board, the eraser, and the conversion of ink into text through the active
// recognizer, driven by mouse and key events as a person gives them.
#define QTEST_QPA_MOUSE_HANDLING  // mouse events through the window system interface, as a real mouse's
#include <gtest/gtest.h>

#include <QGraphicsItem>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>
#include <QtMath>
#include <cmath>
#include <functional>

#include "velliqor/candidatepopup.h"
#include "velliqor/component.h"
#include "velliqor/document.h"
#include "velliqor/handwritingconversion.h"
#include "velliqor/hosttext.h"
#include "velliqor/inkstroke.h"
#include "velliqor/pageturn.h"
#include "velliqor/paper.h"
#include "velliqor/recognizer.h"
#include "velliqor/testkit.h"
#include "velliqor/tools.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"

namespace {

using Path = QVector<QPoint>;

// A wave from left to right, one sample every few pixels: what a hand gives the mouse.
Path wave(QPoint from, int length, int amplitude) {
  // The samples run from x = 0 to the length, both included when it is a multiple of 4: a length
  // of 300 gives 76 points. Neighbours are at least 4 pixels apart, so the pen's thinning drops
  // none of them and a stroke can be compared with its whole path. An amplitude of 0 gives a
  // straight line.
  Path path;
  for (int x = 0; x <= length; x += 4) {
    path.append(from + QPoint(x, qRound(amplitude * std::sin(x / 20.0))));
  }
  return path;
}

class InkTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The window needs its native handle and must be on screen before mouse events can be sent to
    // it. A failed ASSERT here keeps the test body from running.
    kit.mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&kit.mainWindow()));
    view = CVelliqor::getView();
  }

  // Tests give their points in pixels of the viewport, but the events go to the main window, whose
  // origin lies elsewhere because of menus and strips.
  QPoint inWindow(QPoint viewPoint) { return view->viewport()->mapTo(&kit.mainWindow(), viewPoint); }
  // Press at the first point, move through the others, release at the last.
  void draw(const Path& path) {
    QWindow* window = kit.mainWindow().windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(path.first()));
    // A path of one point skips this loop and becomes a press and release on the spot. Longer
    // paths release at the point of their last move, so the tool is given that position twice.
    for (int i = 1; i < path.size(); ++i) QTest::mouseMove(window, inWindow(path[i]));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(path.last()));
  }
  // An ASSERT leaves only the function it stands in: if the tool is refused, nothing is drawn, the
  // failure is recorded and the calling test carries on. The tool stays active afterwards.
  void drawWith(const char* tool, const Path& path) {
    ASSERT_TRUE(CVelliqor::getToolManager()->setActiveTool(tool));
    draw(path);
  }

  // Asked anew on each call, so the helpers below follow a page turn.
  CPaper* page() const { return view->currentPaper(); }
  QStringList types() const {
    QStringList list;
    for (const auto& component : page()->getComponents()) list << component->getType();
    return list;
  }
  // Strokes in the order in which the page holds its components; tests rely on that being the
  // order of drawing. The page owns them, so fetch the list again after a step that removes ink.
  QList<CComponent*> strokes() const {
    QList<CComponent*> list;
    for (const auto& component : page()->getComponents()) {
      if (velliqor::isInkStroke(component.get())) list << component.get();
    }
    return list;
  }
  // mapFromScene rounds to whole pixels, so strokes are compared with the drawn path exactly,
  // without a tolerance.
  Path onView(const QPolygonF& scenePoints) const {
    Path path;
    for (const QPointF& p : scenePoints) path << view->mapFromScene(p);
    return path;
  }
  // Fetch this after each page turn too: the index belongs to the page shown, as the page-turn
  // test expects 1 on one page and 2 on the other.
  QUndoStack* undoStack() { return kit.core().workspace()->getCurrentDocument()->undoStack(); }

  CHostTestKit kit;
  CVelliqorView* view = nullptr;
};

TEST_F(InkTest, PenToolsLeaveOneStrokeThroughThePointsDrawn) {
  struct Case {
    const char* tool;
    double pixels;
    const char* colour;
    bool highlight;
    bool handwriting;
  };
  const Case cases[] = {{"pen", 3, "#000000", false, false},
                        {"highlighter", 12, "#ffff00", true, false},
                        {"handwriting", 3, "#0000c0", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const int steps = undoStack()->index();
    const Path path = wave(QPoint(100, 200), 300, 30);
    drawWith(c.tool, path);
    ASSERT_EQ(types(), QStringList({"stroke"}));
    // The list is a temporary, but the component belongs to the page, so the reference stays good
    // until the undo below.
    const CComponent& stroke = *strokes().first();
    // The points are kept in scene coordinates; mapped back, they must be the very pixels the
    // pointer passed.
    EXPECT_EQ(onView(velliqor::inkStrokePoints(stroke)), path);
    // The tool's width on screen whatever the zoom.
    EXPECT_NEAR(stroke.getPropertyValue("linewidth").toDouble() * view->getCurrentScale(), c.pixels, 1e-9);
    EXPECT_EQ(stroke.getPropertyValue("pencolor").toString(), c.colour);
    EXPECT_EQ(stroke.getPropertyValue("linestyle").toInt(), static_cast<int>(Qt::SolidLine));
    EXPECT_EQ(stroke.getPropertyValue("highlight").toBool(), c.highlight);
    EXPECT_EQ(stroke.getPropertyValue("handwriting").toBool(), c.handwriting);
    EXPECT_EQ(undoStack()->index(), steps + 1);
    // Also clears the page for the next tool, whose check expects exactly one stroke.
    undoStack()->undo();
    EXPECT_TRUE(types().isEmpty());
  }
}

TEST_F(InkTest, TheBoardShowsTheInkWhereThePointerWent) {
  const Path path = wave(QPoint(100, 200), 300, 30);
  drawWith("pen", path);
  const QImage board = view->viewport()->grab().toImage();
  // Takes the samples 2, 7, 12 and so on up to 72, leaving out both ends of the stroke. The path
  // is in viewport pixels, as is the grabbed picture.
  for (int i = 2; i + 2 < path.size(); i += 5) {
    EXPECT_LT(qGray(board.pixel(path[i])), 100) << "ink missing at " << path[i].x() << "," << path[i].y();
  }
  // Away from the wave the page stays white.
  EXPECT_GT(qGray(board.pixel(QPoint(250, 320))), 200);
}

TEST_F(InkTest, APenTapShowsADot) {
  // The dot of an i, a full stop: a press and release without a move.
  const struct {
    const char* tool;
    QPoint tap;
  } cases[] = {{"pen", {150, 150}}, {"handwriting", {300, 150}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    drawWith(c.tool, Path({c.tap}));
    // Grabbed again for each tool. The first dot stays on the page, but it lies 150 pixels from
    // the second tap and cannot pass for it.
    const QImage board = view->viewport()->grab().toImage();
    EXPECT_LT(qGray(board.pixel(c.tap)), 100);
  }
}

TEST_F(InkTest, PointerSamplesCloserThanAPixelAddNothingAndAClickLeavesADot) {
  // Each sample is measured from the last one kept. After (100,100) the repeat is dropped, and so
  // is (101,100), one pixel away; (101,101) is about 1.4 away and stays, as does (110,100). The
  // release repeats (110,100) and adds nothing.
  drawWith("pen", Path({{100, 100}, {100, 100}, {101, 100}, {101, 101}, {110, 100}}));
  ASSERT_EQ(strokes().size(), 1);
  EXPECT_EQ(onView(velliqor::inkStrokePoints(*strokes()[0])), Path({{100, 100}, {101, 101}, {110, 100}}));
  // Press and release fall on the same point, which gives a stroke of one point, not an empty
  // stroke or two equal points.
  drawWith("pen", Path({{200, 200}}));
  ASSERT_EQ(strokes().size(), 2);
  EXPECT_EQ(onView(velliqor::inkStrokePoints(*strokes()[1])), Path({{200, 200}}));
}

TEST_F(InkTest, TwoQuickDotsAreTwoStrokesNotADoubleClick) {
  ASSERT_TRUE(CVelliqor::getToolManager()->setActiveTool("handwriting"));
  // Qt delivers the second press of a quick pair as a double-click event instead of a press. A
  // tool that handled presses alone would lose the second dot.
  QTest::mouseDClick(kit.mainWindow().windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(QPoint(150, 150)));
  ASSERT_EQ(strokes().size(), 2);
  for (CComponent* dot : strokes()) EXPECT_EQ(onView(velliqor::inkStrokePoints(*dot)), Path({{150, 150}}));
}

TEST_F(InkTest, EraserRemovesTheInkOnItsPathAsOneStep) {
  drawWith("pen", wave(QPoint(100, 100), 200, 10));   // crossed by the eraser
  drawWith("pen", wave(QPoint(100, 300), 200, 10));   // crossed too
  drawWith("pen", wave(QPoint(400, 100), 100, 10));   // far from its path
  boost::shared_ptr<CComponent> line = CComponent::create("line");  // as the set-square draws
  line->setPropertyValue("position", view->mapToScene(QPoint(150, 200)));
  line->setPropertyValue("linestart", QPointF(0, 0));
  // The ends are relative to the position, so a vector is needed. Subtracting the mapped origin
  // takes out the scroll offset and leaves the length of 100 pixels in scene units; the line runs
  // from x = 150 to 250 at y = 200.
  line->setPropertyValue("lineend", view->mapToScene(QPoint(100, 0)) - view->mapToScene(QPoint(0, 0)));
  line->setPropertyValue("linewidth", 10.0);
  ASSERT_TRUE(CVelliqor::invokeInsertCommand(line, -1, -1));
  const int steps = undoStack()->index();

  // The samples at y = 50, 150, 250 and 350 all miss the ink, which lies near 100, 200 and 300. It
  // is found only if the eraser tests the stretches between samples, as a fast hand needs.
  drawWith("eraser", Path({{200, 50}, {200, 150}, {200, 250}, {200, 350}}));
  EXPECT_EQ(types(), QStringList({"stroke"}));
  EXPECT_EQ(undoStack()->index(), steps + 1);
  undoStack()->undo();
  // One undo brings back all three components at their old places in the page's order, before the
  // line and among the strokes.
  EXPECT_EQ(types(), QStringList({"stroke", "stroke", "stroke", "line"}));
}

TEST_F(InkTest, EraserClickAwayFromInkRemovesTheComponentUnderIt) {
  QMimeData mime;
  mime.setText("2024");
  boost::shared_ptr<CComponent> text = makeTextComponentFromMime(&mime, view->mapToScene(QPoint(300, 300)));
  ASSERT_TRUE(CVelliqor::invokeInsertCommand(text, -1, -1));
  // A stroke of the eraser across the text leaves it; a click on it removes it.
  drawWith("eraser", Path({{290, 305}, {330, 305}, {360, 305}}));
  EXPECT_EQ(types(), QStringList({"text"}));
  // A single point that touches no ink: now the component under it goes, which the drag above left
  // alone.
  drawWith("eraser", Path({{305, 305}}));
  EXPECT_TRUE(types().isEmpty());
}

// A presenter's remote turns the page while the pen or the eraser is still down: the gesture ends
// on the page it began on, as one step of that page, and the rest of the drag changes nothing.
TEST_F(InkTest, AGestureUnderWayWhenThePageTurnsEndsOnItsOwnPage) {
  struct Case {
    const char* tool;
    int strokesLeftOnFirst;
  };
  const Case cases[] = {{"pen", 2}, {"eraser", 0}};
  CWorkspace* workspace = kit.core().workspace();
  CTopic* board = workspace->getCurrentTopic();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // Each round takes two new pages, so the counts of strokes and undo steps start from nothing.
    CPaper* first = board->appendNewPaper();
    CPaper* second = board->appendNewPaper();
    // The second page comes first so that the first page is the one shown when the loop ends,
    // where the gesture has to begin.
    for (CPaper* paper : {second, first}) {  // a line of ink on each, crossed by the drag below
      workspace->setCurrentTopicAndPage(board, paper->getID(), -1, true);
      drawWith("pen", wave(QPoint(100, 100), 200, 10));
    }
    ASSERT_TRUE(CVelliqor::getToolManager()->setActiveTool(c.tool));
    QWindow* window = kit.mainWindow().windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(QPoint(150, 40)));
    // Crosses the line, which lies between y = 90 and 110, before the page turns: the eraser
    // already has its ink and the pen its second point.
    QTest::mouseMove(window, inWindow(QPoint(150, 160)));
    // Runs while the button is still down, as no release has been sent yet.
    ASSERT_TRUE(kit.core().actionManager()->triggerAction(CTurnPageAction::kNext));
    ASSERT_EQ(page(), second);
    QTest::mouseMove(window, inWindow(QPoint(200, 60)));
    // From (200,60) to (250,160) the pointer crosses the second page's line as well. A gesture
    // carried over would erase that line or add a stroke here.
    QTest::mouseMove(window, inWindow(QPoint(250, 160)));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(QPoint(250, 160)));

    EXPECT_EQ(strokes().size(), 1) << "the page turned to is left as it was";
    // The one step is the drawing of this page's own line.
    EXPECT_EQ(undoStack()->index(), 1);
    ASSERT_TRUE(kit.core().actionManager()->triggerAction(CTurnPageAction::kPrevious));
    ASSERT_EQ(strokes().size(), c.strokesLeftOnFirst);
    if (c.strokesLeftOnFirst == 2) {
      // The stroke ends at the last sample before the turn; none of the three later events add to
      // it.
      EXPECT_EQ(onView(velliqor::inkStrokePoints(*strokes().last())), Path({{150, 40}, {150, 160}}));
    }
    EXPECT_EQ(undoStack()->index(), 2) << "the gesture is one step of its own page";
    // Both tools come back to the one line: the pen's stroke is taken away, or the erased line
    // returns.
    undoStack()->undo();
    EXPECT_EQ(strokes().size(), 1);
  }
}

// A recognizer that answers what the test tells it and keeps what it was given.
class ScriptedRecognizer : public CRecognizer {
public:
  // The list belongs to the caller; each call to recognize appends one entry to it, so its size
  // tells how often the recognizer was asked.
  ScriptedRecognizer(QStringList answer, QList<QList<QVector<QPointF>>>* requests)
      : answer_(std::move(answer)), requests_(requests) {}
  QStringList recognize(const QList<QVector<QPointF>>& strokes) override {
    requests_->append(strokes);
    return answer_;
  }
  QString getName() const override { return "Scripted"; }
  QStringList getLanguages() const override { return {"English"}; }
  QString getCurrentLanguage() const override { return "English"; }
  bool setLanguage(const QString&) override { return true; }

private:
  QStringList answer_;
  QList<QList<QVector<QPointF>>>* requests_;
};

// Three more than the nine rows that the popup shows, one for each digit key from 1 to 9, so the
// cut is seen: "202", "20" and "2" are not offered.
const QStringList kTwelve = {"2024", "2O24", "ZO24", "2o24", "2D24", "2024.", "Z024", "2U24", "2o2A", "202",
                             "20", "2"};

class ConversionTest : public InkTest {
protected:
  // Registering also makes the recognizer the active one, in place of the one before.
  void useRecognizer(const QStringList& answer) {
    CVelliqor::getRecognizerManager()->registerRecognizer(
        boost::shared_ptr<CRecognizer>(new ScriptedRecognizer(answer, &requests)));
  }
  // Goes through the registered action, as the user's command does. The conversion is returned
  // also when there was nothing to offer; its popup is then null.
  CHandwritingConversion* recognize() {
    EXPECT_TRUE(kit.core().actionManager()->triggerAction(CRecognizeHandwritingAction::kName));
    auto* action = dynamic_cast<CRecognizeHandwritingAction*>(
        kit.core().actionManager()->getAction(CRecognizeHandwritingAction::kName));
    return action->conversion();
  }
  static QStringList rows(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  // Takes the first text component. Without one the string is empty.
  QString textOnPage() const {
    for (const auto& component : page()->getComponents()) {
      if (component->getType() == QLatin1String("text")) return component->getPropertyValue("text").toString();
    }
    return QString();
  }

  QList<QList<QVector<QPointF>>> requests;  // outlives the host, which owns the recognizer
};

TEST_F(ConversionTest, SelectedStrokesGoToTheRecognizerAndItsBestCandidatesAreOffered) {
  useRecognizer(kTwelve);
  drawWith("pen", wave(QPoint(100, 100), 60, 10));
  drawWith("pen", wave(QPoint(100, 400), 60, 10));  // not selected
  drawWith("pen", wave(QPoint(200, 100), 60, 10));
  // Select with the selection tool's rubber band around the top two.
  drawWith("selection", Path({{80, 60}, {200, 120}, {290, 140}}));
  QList<QVector<QPointF>> selected;
  // The indexes follow the order of drawing. Stroke 1 lies near y = 400, far below the band, which
  // ends at y = 140. The expected points are in scene coordinates, as the recognizer gets them.
  for (int i : {0, 2}) {
    ASSERT_TRUE(strokes()[i]->graphicsItem()->isSelected());
    selected << velliqor::inkStrokePoints(*strokes()[i]);
  }

  CHandwritingConversion* conversion = recognize();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0], selected);
  ASSERT_TRUE(conversion->popup());
  EXPECT_EQ(rows(conversion->popup()), QStringList({"1  2024", "2  2O24", "3  ZO24", "4  2o24", "5  2D24", "6  2024.",
                                                    "7  Z024", "8  2U24", "9  2o2A"}));
  // Beside the ink, not over it.
  const QRect ink = view->mapFromScene(strokes()[2]->graphicsItem()->sceneBoundingRect()).boundingRect();
  // The popup's frame is in screen coordinates, so the ink's corners are mapped to the screen
  // before they are compared.
  const QRect popup = conversion->popup()->frameGeometry();
  EXPECT_GT(popup.left(), view->viewport()->mapToGlobal(ink.topRight()).x());
  EXPECT_LT(std::abs(popup.top() - view->viewport()->mapToGlobal(ink.topLeft()).y()), 40);
}

TEST_F(ConversionTest, TakingAPenOrTheEraserEndsTheSelectionAlsoOnAPageNotShown) {
  CWorkspace* workspace = kit.core().workspace();
  CTopic* board = workspace->getCurrentTopic();
  const qint64 first = page()->getID();
  const qint64 second = board->appendNewPaper()->getID();
  // An amplitude of 0 makes a flat line at y = 300, well within the rubber band from 280 to 320
  // used below.
  drawWith("pen", wave(QPoint(100, 300), 200, 0));
  CComponent* line = strokes()[0];
  for (const char* tool : {"pen", "highlighter", "handwriting", "eraser"}) {
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(tool) + (turned ? " on the next page" : ""));
      // The round before may have left the second page showing, and the line can be selected only
      // on its own page.
      workspace->setCurrentTopicAndPage(board, first, -1, true);
      drawWith("selection", Path({{80, 280}, {320, 320}}));
      ASSERT_TRUE(line->graphicsItem()->isSelected());
      // Hides the selected line before the tool is taken. If only the shown page were cleared,
      // turning back would bring up an old selection.
      if (turned) workspace->setCurrentTopicAndPage(board, second, -1, true);
      ASSERT_TRUE(CVelliqor::getToolManager()->setActiveTool(tool));
      EXPECT_FALSE(line->graphicsItem()->isSelected());
    }
  }
}

// A pen line, and "Hello" written with the handwriting pen: what is read is what the user did last.
TEST_F(ConversionTest, RecognitionReadsTheHandwritingWrittenSinceASelectionOrTheSelectionMadeSince) {
  struct Case {
    const char* what;
    bool selectedFirst;
    QList<int> read;  // the strokes that go to the recognizer
  };
  // Stroke 0 is the pen line, 1 and 2 are the handwriting. Taking the handwriting pen ends the
  // earlier selection, so 1 and 2 are read; a selection made afterwards comes first, so only 0 is
  // read.
  const Case cases[] = {{"the line selected, then the handwriting written", true, {1, 2}},
                        {"the handwriting written, then the line selected", false, {0}}};
  CWorkspace* workspace = kit.core().workspace();
  useRecognizer({"Hello"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new page per round, so that the stroke indexes start at 0 again.
    CPaper* paper = workspace->getCurrentTopic()->appendNewPaper();
    workspace->setCurrentTopicAndPage(workspace->getCurrentTopic(), paper->getID(), -1, true);
    requests.clear();
    // The band reaches from y = 280 to 320 and so takes in the line at 300 but not the handwriting
    // around y = 100.
    const auto selectLine = [this] { drawWith("selection", Path({{80, 280}, {320, 320}})); };
    drawWith("pen", wave(QPoint(100, 300), 200, 0));
    if (c.selectedFirst) selectLine();
    drawWith("handwriting", wave(QPoint(100, 100), 60, 20));
    drawWith("handwriting", wave(QPoint(200, 100), 60, 20));
    if (!c.selectedFirst) selectLine();
    QList<QVector<QPointF>> expected;
    for (int i : c.read) expected << velliqor::inkStrokePoints(*strokes()[i]);

    CHandwritingConversion* conversion = recognize();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], expected);
    // Answers the popup without converting, so that no conversion is still open when the next
    // round begins.
    conversion->keepInk();
  }
}

struct PickCase {
  const char* what;
  std::function<void(CCandidatePopup*)> answer;
  const char* text;  // null: the ink stays
};

// GoogleTest finds this by the type's namespace and prints the description in its messages;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.what; }

// ConversionTest is a plain fixture without parameters; the second base adds GetParam, which
// TEST_P needs.
class PickTest : public ConversionTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, ThePickedCandidateReplacesTheInkInOneStep) {
  useRecognizer({"Hello", "Hell0", "HeIlo"});
  drawWith("handwriting", wave(QPoint(100, 100), 60, 20));
  drawWith("handwriting", wave(QPoint(200, 100), 60, 20));
  // Counted after the writing, so that the comparison below covers the conversion alone.
  const int steps = undoStack()->index();
  CHandwritingConversion* conversion = recognize();
  ASSERT_TRUE(conversion->popup());
  GetParam().answer(conversion->popup());
  EXPECT_FALSE(conversion->popup());

  if (!GetParam().text) {
    EXPECT_EQ(types(), QStringList({"stroke", "stroke"}));
    // Keeping the ink is not a step: there is nothing for the user to undo.
    EXPECT_EQ(undoStack()->index(), steps);
    // Kept ink is ink: asked again with nothing selected, there is nothing to convert.
    recognize();
    ASSERT_EQ(kit.messageBoxes().size(), 1);
    EXPECT_EQ(kit.messageBoxes()[0].text, "Select the ink to recognize, or write it with the handwriting pen.");
    return;
  }
  EXPECT_EQ(types(), QStringList({"text"}));
  EXPECT_EQ(textOnPage(), GetParam().text);
  // Taking away two strokes and putting in the text count as one step, so a single undo restores
  // both strokes and a single redo brings the text back.
  EXPECT_EQ(undoStack()->index(), steps + 1);
  undoStack()->undo();
  EXPECT_EQ(types(), QStringList({"stroke", "stroke"}));
  undoStack()->redo();
  EXPECT_EQ(types(), QStringList({"text"}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PickTest,
    ::testing::Values(
        PickCase{"click on the second", [](CCandidatePopup* popup) {
                   // Items count from 0, so item(1) is the second row, "Hell0". The click goes to
                   // the viewport, where a list's rows receive the mouse.
                   QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier,
                                     popup->visualItemRect(popup->item(1)).center());
                 }, "Hell0"},
        PickCase{"digit 3", [](CCandidatePopup* popup) { QTest::keyClick(popup, Qt::Key_3); }, "HeIlo"},
        PickCase{"digit beyond the list", [](CCandidatePopup* popup) {
                   // There are three rows, so 7 matches none and must leave the popup open. Enter
                   // then picks the first row, "Hello"; had the digit closed the popup or moved
                   // the choice, the result would differ.
                   QTest::keyClick(popup, Qt::Key_7);
                   QTest::keyClick(popup, Qt::Key_Enter);
                 }, "Hello"},
        PickCase{"Enter", [](CCandidatePopup* popup) { QTest::keyClick(popup, Qt::Key_Return); }, "Hello"},
        PickCase{"Escape", [](CCandidatePopup* popup) { QTest::keyClick(popup, Qt::Key_Escape); }, nullptr}),
    [](const ::testing::TestParamInfo<PickCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, and they have to be
      // unique: "digit 3" becomes "digit_3".
      QString name = QString::fromLatin1(info.param.what);
      name.replace(' ', '_');
      return name.toStdString();
    });

// A scripted recognizer that also tells which strokes each candidate reads (by index, as given).
class CoveringRecognizer : public ScriptedRecognizer, public CRecognizedStrokes {
public:
  CoveringRecognizer(QStringList answer, QList<QVector<int>> reads, QList<QList<QVector<QPointF>>>* requests)
      : ScriptedRecognizer(std::move(answer), requests), reads_(std::move(reads)) {}
  bool strokesRead(int candidate, QVector<int>* strokes) const override {
    // For a candidate without an entry the output is left untouched and false returned; the
    // conversion then takes all the strokes as read.
    if (candidate < 0 || candidate >= reads_.size()) return false;
    *strokes = reads_[candidate];
    return true;
  }

private:
  QList<QVector<int>> reads_;
};

// Ink the chosen candidate does not read stays where it was, as plain ink; what it reads gives way to
// the text, in one step.
TEST_F(ConversionTest, OnlyTheStrokesTheChosenCandidateReadsGiveWayToItsText) {
  struct Case {
    const char* what;
    QList<QVector<int>> reads;  // per candidate
    int chosen;
    QVector<int> kept;  // the strokes left, by the index they were written with
  };
  // In the first row candidate 0 reads strokes 0 and 2, so stroke 1 is kept. In the fourth only
  // candidate 0 has an entry and candidate 1 is chosen, so all three give way. In the last neither
  // 5 nor -1 is the index of a stroke, and again all three go.
  const Case cases[] = {
      {"the best reads the first and the last", {{0, 2}, {0, 1, 2}}, 0, {1}},
      {"the second reads all", {{0, 2}, {0, 1, 2}}, 1, {}},
      {"the second reads the middle one", {{0, 1, 2}, {1}}, 1, {0, 2}},
      {"nothing told for the candidate: all read", {{0}}, 1, {}},
      {"only strokes it was not given: all read", {{5, -1}, {}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVelliqor::getRecognizerManager()->registerRecognizer(
        boost::shared_ptr<CRecognizer>(new CoveringRecognizer({"Hello", "Hell0"}, c.reads, &requests)));
    // The ids are gathered first because each removal changes the list of components being walked.
    QList<qint64> left;
    for (const auto& component : page()->getComponents()) left << component->getID();
    for (qint64 id : left) CVelliqor::invokeRemoveCommand(id);
    QList<qint64> written;
    for (int x : {100, 200, 300}) {
      drawWith("handwriting", wave(QPoint(x, 100), 60, 20));
      // A new stroke goes to the end of the page. Its id is kept, so that it can be recognized
      // after the conversion.
      written << strokes().last()->getID();
    }
    // Taken this late because clearing the page and writing the strokes are steps too.
    const int steps = undoStack()->index();
    CHandwritingConversion* conversion = recognize();
    ASSERT_TRUE(conversion->popup());
    ASSERT_TRUE(conversion->choose(c.chosen));
    EXPECT_EQ(textOnPage(), c.chosen == 0 ? "Hello" : "Hell0");
    QVector<int> kept;
    for (CComponent* stroke : strokes()) {
      // Gives the position at which the stroke was written, or -1 for an unknown id. The
      // comparison therefore also checks that kept ink is the same component, not a copy with a
      // new id.
      kept << written.indexOf(stroke->getID());
      EXPECT_FALSE(stroke->getPropertyValue("handwriting").toBool()) << "kept ink is plain ink";
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(undoStack()->index(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(types(), QStringList({"stroke", "stroke", "stroke"}));
    // Losing the handwriting mark belongs to the same step, so the undo has to give it back to the
    // kept strokes too.
    for (CComponent* stroke : strokes()) EXPECT_TRUE(stroke->getPropertyValue("handwriting").toBool()) << "undone whole";
  }
}

TEST_F(ConversionTest, TheTextOfSeveralLinesIsAboutAsHighAsTheInk) {
  // Three lines, the middle one empty, with Windows line ends: the height has to be shared among
  // all of them.
  useRecognizer({"Hello\r\n\r\nGo 42"});
  drawWith("handwriting", wave(QPoint(100, 100), 200, 20));
  drawWith("handwriting", wave(QPoint(100, 200), 200, 20));
  // From the top of the upper stroke to the bottom of the lower one, in scene units; on screen
  // about from y = 80 to 220, so the text may be roughly 70 to 210 pixels high.
  const double inkHeight = strokes()[1]->graphicsItem()->sceneBoundingRect().bottom() -
                           strokes()[0]->graphicsItem()->sceneBoundingRect().top();
  ASSERT_TRUE(recognize()->choose(0));
  // Once converted, the page must hold nothing but text, so a stroke left behind fails the check
  // of the type.
  for (const auto& component : page()->getComponents()) {
    ASSERT_EQ(component->getType(), QString("text"));
    const double height = component->graphicsItem()->sceneBoundingRect().height();
    EXPECT_LT(height, 1.5 * inkHeight);
    EXPECT_GT(height, 0.5 * inkHeight);
  }
}

TEST_F(ConversionTest, TheUserIsToldWhenThereIsNothingToOffer) {
  struct Case {
    const char* what;
    bool scripted;  // else the host's own recognizer
    bool ink;
    const char* message;
    const char* japanese;
  };
  const Case cases[] = {
      {"host recognizer", false, true, "No handwriting recognizer is available.",
       "使用できる手書き文字認識エンジンがありません。"},
      {"recognizer without an answer", true, true, "The handwriting could not be recognized.",
       "手書き文字を認識できませんでした。"},
      {"no ink", true, false, "Select the ink to recognize, or write it with the handwriting pen.",
       "認識するインクを選択するか、手書きペンで書いてください。"},
  };
  // In this order on one host: the scripted recognizer, once registered, stays the active one.
  for (const Case& c : cases) {
    for (const bool japanese : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (japanese ? " in Japanese" : ""));
      kit.setLanguage(japanese ? "ja" : "en");
      // Registers once: from then on the active recognizer is not the host's. Its empty answer
      // stands for ink that could not be read.
      if (c.scripted && isHostRecognizer(CVelliqor::getRecognizerManager()->getActiveRecognizer())) useRecognizer({});
      // Ink survives a failed conversion, so that of the round before has to go first. The loop
      // walks a list made beforehand, which the removals do not change.
      for (CComponent* stroke : strokes()) CVelliqor::invokeRemoveCommand(stroke->getID());
      if (c.ink) drawWith("handwriting", wave(QPoint(100, 100), 60, 20));
      // The kit keeps the boxes of all rounds, so each round looks for exactly one more.
      const int boxes = kit.messageBoxes().size();
      CHandwritingConversion* conversion = recognize();
      EXPECT_FALSE(conversion->popup());
      ASSERT_EQ(kit.messageBoxes().size(), boxes + 1);
      EXPECT_EQ(kit.messageBoxes().last().text, japanese ? QString::fromUtf8(c.japanese) : c.message);
      EXPECT_EQ(kit.messageBoxes().last().title,
                japanese ? QString::fromUtf8("手書き文字認識") : QString("Handwriting Recognition"));
      EXPECT_EQ(strokes().size(), c.ink ? 1 : 0);
    }
  }
}

// Edit's undo and redo entries name the step as the user took it, in the user's language.
TEST_F(ConversionTest, EachStepIsNamedInTheUsersWords) {
  useRecognizer({"Hello"});
  const auto insertText = [] {
    QMimeData mime;
    mime.setText("2024");
    ASSERT_TRUE(CVelliqor::invokeInsertCommand(makeTextComponentFromMime(&mime, QPointF(50, 600)), -1, -1));
  };
  struct Case {
    const char* what;
    std::function<void()> step;
    const char* step_name;
    const char* japanese;  // of the step
  };
  // The order matters: the conversion needs the handwriting of the step before it, and the eraser,
  // going down x = 130 from y = 50 to 250, needs the pen and highlighter strokes at y = 100 and
  // 200.
  const Case cases[] = {
      {"pen", [&] { drawWith("pen", wave(QPoint(100, 100), 60, 10)); }, "Pen Stroke", "ペンの描画"},
      {"highlighter", [&] { drawWith("highlighter", wave(QPoint(100, 200), 60, 10)); }, "Highlighter Stroke",
       "蛍光ペンの描画"},
      {"handwriting pen", [&] { drawWith("handwriting", wave(QPoint(100, 300), 60, 20)); }, "Handwriting", "手書き"},
      {"conversion", [&] { ASSERT_TRUE(recognize()->choose(0)); }, "Convert Handwriting", "手書き文字の変換"},
      {"eraser", [&] { drawWith("eraser", Path({{130, 50}, {130, 150}, {130, 250}})); }, "Erase", "消去"},
      {"text", insertText, "Insert Text", "テキストの挿入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit.setLanguage("en");
    const int steps = undoStack()->index();
    c.step();
    ASSERT_EQ(undoStack()->index(), steps + 1);
    // The stack keeps the English name. The labels translate it when they are asked for, so the
    // same string gives Japanese after the switch below, and steps taken earlier follow a change
    // of language.
    const QString step = undoStack()->undoText();
    EXPECT_EQ(step, c.step_name);
    EXPECT_EQ(velliqor::undoLabel(step), QStringLiteral("Undo %1").arg(c.step_name));
    EXPECT_EQ(velliqor::redoLabel(step), QStringLiteral("Redo %1").arg(c.step_name));
    kit.setLanguage("ja");
    EXPECT_EQ(velliqor::undoLabel(step), QString::fromUtf8(c.japanese) + QString::fromUtf8("を元に戻す"));
    EXPECT_EQ(velliqor::redoLabel(step), QString::fromUtf8(c.japanese) + QString::fromUtf8("をやり直す"));
  }
  // With nothing to undo or redo, the label is the bare word. The loop ends in Japanese, so that
  // language is checked first; its bare words are separate texts, not the endings used above with
  // an empty name.
  EXPECT_EQ(velliqor::undoLabel(QString()), QString::fromUtf8("元に戻す"));
  EXPECT_EQ(velliqor::redoLabel(QString()), QString::fromUtf8("やり直し"));
  kit.setLanguage("en");
  EXPECT_EQ(velliqor::undoLabel(QString()), "Undo");
  EXPECT_EQ(velliqor::redoLabel(QString()), "Redo");
}

}  // namespace
