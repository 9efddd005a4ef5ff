// Pages, topics and the workspace: drops, topic switching, copies, tools and the view's modes.
#include <QCoreApplication>
#include "velliqor/action.h"
#include <gtest/gtest.h>

#include <QDialog>
#include <QDropEvent>
#include <QGraphicsItem>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QUndoStack>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "velliqor/component.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/document.h"
#include "velliqor/gridhelper.h"
#include "velliqor/gui.h"
#include "velliqor/inkstroke.h"
#include "velliqor/privilegemanager.h"
#include "velliqor/selectionmanager.h"
#include "velliqor/paper.h"
#include "velliqor/testkit.h"
#include "velliqor/tools.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"

namespace {

// A topic that records the workspace's calls and can refuse to open.
class RecordingTopic : public CTopic {
public:
  // The list is borrowed, so it must outlive the topic, whose destructor still writes to it. One
  // page is added at once, so that getPaperAt(0) has something to return and a switch to this
  // topic has a page to show.
  RecordingTopic(QString name, QStringList* calls, bool failing = false)
      : CTopic(name), calls_(calls), failing_(failing) {
    appendNewPaper();
  }
  // The call is recorded before the throw, so a refused opening still shows up as "f.select" in
  // the list. Tests tell from this that the workspace did try the topic.
  void selectTopic(CTopic*) override {
    calls_->append(getName() + ".select");
    if (failing_) throw std::runtime_error("cannot open");
  }
  void leaveTopic() override { calls_->append(getName() + ".leave"); }
  ~RecordingTopic() override { calls_->append(getName() + ".destroyed"); }

private:
  QStringList* calls_;
  bool failing_;
};

class PageTest : public ::testing::Test {
protected:
  CWorkspace* workspace() { return kit.core().workspace(); }
  CDocument* document() { return workspace()->getCurrentDocument(); }
  // Members are destroyed in reverse order of declaration. Moving this below the kit would let
  // topics write their last entries into a list that is already gone.
  QStringList calls;  // outlives the host: topics report their last leave at shutdown
  CHostTestKit kit;
};

// Each row is sent as a drag enter followed by a drop at the same pixel, and both events must
// agree on acceptance. The rows share one page, so components pile up: the first row starts from
// 0, the second from 1 and the refused third from 2. This is why counts are compared with the
// value taken at the start of the row.
TEST_F(PageTest, DroppedTextBecomesATextComponent) {
  CVelliqorView* view = CVelliqor::getView();
  view->resize(800, 600);
  struct Case {
    const char* plain;
    const char* html;
    bool accepted;
    const char* expectedText;
  };
  const Case cases[] = {
      {"0427", nullptr, true, "0427"},
      {"0427", "<p><b><i>0427</i></b></p>", true, "0427"},
      {nullptr, nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    CPaper* page = workspace()->getCurrentPaper();
    const int before = page->getComponentCount();
    QMimeData mime;
    if (c.plain) mime.setText(c.plain);
    if (c.html) mime.setHtml(c.html);
    // The refused row still carries data, in a format that is neither text nor HTML, so it tests
    // an unsuitable drop and not an empty one.
    if (!c.plain && !c.html) mime.setData("application/x-other", "x");
    QDragEnterEvent enter(QPoint(100, 100), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.accepted);
    QDropEvent drop(QPointF(100, 100), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(drop.isAccepted(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(page->getComponentCount(), before);
      continue;
    }
    EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
    // A fatal check, since the next line takes the last component and would read from an empty
    // list if the drop had added nothing.
    ASSERT_EQ(page->getComponentCount(), before + 1);
    CComponent* text = page->getComponents().last().get();
    EXPECT_EQ(text->getType(), "text");
    EXPECT_EQ(text->getPropertyValue("text").toString(), c.expectedText);
    // A plain drop leaves the html property empty, while a formatted one keeps its markup beside
    // the bare text: the second row yields "0427" as text and the whole paragraph as html.
    EXPECT_EQ(text->getPropertyValue("html").toString(), c.html ? c.html : "");
    // The position is in scene units, so the drop pixel has to go through the view's current
    // mapping before the two can be compared.
    EXPECT_EQ(text->getPropertyValue("position").toPointF(), view->mapToScene(QPoint(100, 100)));
  }
}

TEST_F(PageTest, SwitchingTopicsLeavesTheOldAndSelectsTheNew) {
  boost::shared_ptr<CTopic> a(new RecordingTopic("a", &calls));
  boost::shared_ptr<CTopic> b(new RecordingTopic("b", &calls));
  document()->addTopic(a);
  document()->addTopic(b);
  // With -1 in place of a page id the topic's first page comes up, as the checks on getPaperAt(0)
  // confirm.
  workspace()->setCurrentTopicAndPage(a.get(), -1, -1, true);
  workspace()->setCurrentTopicAndPage(b.get(), -1, -1, true);
  workspace()->setCurrentTopicAndPage(b.get(), -1, -1, true);  // already current: no calls
  // The old topic is left before the new one is selected. A topic that holds something exclusive
  // can therefore release it before the next one opens.
  EXPECT_EQ(calls, QStringList({"a.select", "a.leave", "b.select"}));
  EXPECT_EQ(workspace()->getCurrentTopic(), b.get());
  EXPECT_EQ(workspace()->getCurrentPaper(), b->getPaperAt(0));
  EXPECT_EQ(CVelliqor::getView()->currentPaper(), b->getPaperAt(0));
}

TEST_F(PageTest, ChoosingTheCurrentTopicAgainLeavesAndSelectsIt) {
  bool failing = false;
  // The base is built with its own failing flag off, so the throw can come only from the override
  // here. It reads the flag through a pointer at each call, which lets one topic open properly at
  // first and refuse later.
  struct Reopening : RecordingTopic {
    Reopening(QStringList* calls, const bool* failing) : RecordingTopic("r", calls), failing_(failing) {}
    void selectTopic(CTopic* previous) override {
      RecordingTopic::selectTopic(previous);
      if (*failing_) throw std::runtime_error("cannot open again");
    }
    const bool* failing_;
  };
  boost::shared_ptr<CTopic> topic(new Reopening(&calls, &failing));
  document()->addTopic(topic);
  workspace()->setCurrentTopicAndPage(topic.get(), -1, -1, true);
  EXPECT_TRUE(workspace()->reselectCurrentTopic());
  // Choosing the topic again is a full leave and select, unlike setCurrentTopicAndPage with the
  // current topic, which makes no calls.
  EXPECT_EQ(calls, QStringList({"r.select", "r.leave", "r.select"}));
  EXPECT_EQ(workspace()->getCurrentTopic(), topic.get());
  EXPECT_EQ(CVelliqor::getView()->currentPaper(), topic->getPaperAt(0));

  failing = true;
  // The topic is left before it is selected again, so when the selection throws there is no opened
  // topic to fall back on. The current topic becomes null, and a further reselect returns false
  // instead of throwing.
  EXPECT_THROW(workspace()->reselectCurrentTopic(), std::runtime_error);
  EXPECT_EQ(workspace()->getCurrentTopic(), nullptr);
  EXPECT_FALSE(workspace()->reselectCurrentTopic());
  workspace()->setCurrentTopicAndPage(document()->getWhiteboardTopic(), -1, -1, true);
}

TEST_F(PageTest, TopicThatCannotOpenLeavesNothingCurrentAndCanBeRemoved) {
  CTopic* whiteboard = document()->getWhiteboardTopic();
  CPaper* page = workspace()->getCurrentPaper();
  // The test keeps its own reference to the topic. It therefore survives deleteTopic, and no
  // "f.destroyed" appears in the list compared below.
  boost::shared_ptr<CTopic> failing(new RecordingTopic("f", &calls, true));
  document()->addTopic(failing);
  EXPECT_THROW(workspace()->setCurrentTopicAndPage(failing.get(), -1, -1, true), std::runtime_error);
  EXPECT_EQ(workspace()->getCurrentTopic(), nullptr);
  workspace()->deleteTopic(document()->getTopicIndex(failing.get()));
  // Naming the page by its id brings back the very page that was shown before the failed switch.
  // The recorded list then holds just "f.select": a topic that never opened is not left either.
  workspace()->setCurrentTopicAndPage(whiteboard, page->getID(), -1, true);
  EXPECT_EQ(calls, QStringList({"f.select"}));
  EXPECT_EQ(document()->getTopicCount(), 1);
  EXPECT_EQ(workspace()->getCurrentPaper(), page);
}

TEST_F(PageTest, ClosePageLeavesAndDestroysTheTopicAndShowsTheWhiteboard) {
  CTopic* whiteboard = document()->getWhiteboardTopic();
  // Both topics are handed over as temporaries, so the test keeps no reference that would delay
  // their destruction. The whiteboard sits at index 0, "a" at 1 and "b" at 2.
  document()->addTopic(boost::shared_ptr<CTopic>(new RecordingTopic("a", &calls)));
  document()->addTopic(boost::shared_ptr<CTopic>(new RecordingTopic("b", &calls)));
  CTopic* b = document()->getTopicAt(2);
  workspace()->setCurrentTopicAndPage(b, -1, -1, true);
  // An undoable stroke on the page that goes: undo and redo afterwards find nothing and do no harm.
  boost::shared_ptr<CComponent> line = CComponent::create("line");
  ASSERT_TRUE(CVelliqor::invokeInsertCommand(line, b->getPaperAt(0)->getID(), -1));
  // The test lets go of its own reference to the stroke, so that it does not keep the component
  // alive once the page is closed.
  line.reset();

  EXPECT_TRUE(workspace()->closeCurrentTopic());
  // From here on b points to a destroyed topic and must not be used.
  EXPECT_EQ(calls, QStringList({"b.select", "b.leave", "b.destroyed"}));
  EXPECT_EQ(document()->getTopicCount(), 2);
  EXPECT_EQ(workspace()->getCurrentTopic(), whiteboard);
  EXPECT_EQ(CVelliqor::getView()->currentPaper(), whiteboard->getPaperAt(0));
  document()->undoStack()->undo();
  document()->undoStack()->redo();
  // Undo and redo ran while the whiteboard was shown, so this also proves that the stroke of the
  // closed page did not end up on the page that took its place.
  EXPECT_EQ(whiteboard->getPaperAt(0)->getComponentCount(), 0);

  // The whiteboard stays; a topic that is not current is removed and destroyed as well.
  EXPECT_FALSE(workspace()->closeCurrentTopic());
  // Index 1 is still "a", because the topic removed before it stood behind it. It was never
  // selected, so its destruction comes without a leave.
  workspace()->deleteTopic(1);
  EXPECT_EQ(calls.last(), "a.destroyed");
  EXPECT_EQ(document()->getTopicCount(), 1);
}

// The source topic is not part of the document, which shows that copyPaper needs only a valid page
// index and a target. The copy joins the target's pages, so the whiteboard goes from one page to
// two.
TEST_F(PageTest, CopyPaperCopiesPropertiesAndComponents) {
  CTopic* whiteboard = document()->getWhiteboardTopic();
  CTopic source("camera");
  CPaper* page = source.appendNewPaper();
  page->setPropertyValue("backgroundbrush", QBrush(Qt::transparent));
  boost::shared_ptr<CComponent> image = CComponent::create("image");
  image->setPropertyValue("position", QPointF(10, 20));
  page->insertComponentTo(1, image, 0.0);
  CPaper* copy = source.copyPaper(0, whiteboard);
  ASSERT_TRUE(copy);
  EXPECT_EQ(whiteboard->getPaperCount(), 2);
  ASSERT_EQ(copy->getComponentCount(), 1);
  // A copied component gets an id of its own, while properties such as its position carry over
  // unchanged.
  EXPECT_NE(copy->getComponents()[0]->getID(), image->getID());
  EXPECT_EQ(copy->getComponents()[0]->getPropertyValue("position").toPointF(), QPointF(10, 20));
  EXPECT_EQ(copy->getPropertyValue("backgroundbrush").value<QBrush>().color(), QColor(Qt::transparent));
  // A page index out of range (5 in a topic of one page) and a null target both give null instead
  // of throwing.
  EXPECT_EQ(source.copyPaper(5, whiteboard), nullptr);
  EXPECT_EQ(source.copyPaper(0, nullptr), nullptr);
}

TEST_F(PageTest, NoWhiteboardSwitch) {
  kit.removeWhiteboardTopic();
  EXPECT_EQ(document()->getWhiteboardTopic(), nullptr);
  EXPECT_EQ(document()->getTopicCount(), 1);  // the topic stays; only the host forgets it
}

TEST(HostWithoutWhiteboard, StartsWithAnEmptyDocument) {
  CHostTestKit kit(CHostTestKit::Options{false, true, QRect(0, 0, 800, 600)});
  EXPECT_EQ(kit.core().workspace()->getCurrentDocument()->getTopicCount(), 0);
  EXPECT_EQ(kit.core().workspace()->getCurrentTopic(), nullptr);
  // Elsewhere -1 stands for the page being shown. Without a topic there is no such page, so the
  // insert is refused.
  EXPECT_FALSE(CVelliqor::invokeInsertCommand(CComponent::create("line"), -1, -1));
  EXPECT_EQ(CVelliqor::getMultiMonitorManager()->getScreenGeometry(-1), QRect(0, 0, 800, 600));
}

TEST_F(PageTest, ToolChangesAreSignalledAndPensRemembered) {
  CToolManager* tools = CVelliqor::getToolManager();
  int changes = 0;
  // The lambda refers to the counter, so the connection is declared after it and is destroyed
  // first.
  const CScopedConnection counting(
      QObject::connect(CControlSignalSource::get(), &CControlSignalSource::signalToolChanged, [&changes] { ++changes; }));
  struct Case {
    const char* tool;
    bool pen;
    const char* recentPen;
  };
  // The rows build on each other. The highlighter is remembered as the recent pen, the eraser is
  // no pen and leaves that alone, the pen takes its place, and the selection tool leaves "pen"
  // remembered. Four changes give four signals.
  const Case cases[] = {{"highlighter", true, "highlighter"}, {"eraser", false, "highlighter"},
                        {"pen", true, "pen"}, {"selection", false, "pen"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(tools->setActiveTool(c.tool));
    EXPECT_EQ(tools->getActiveTool()->isPenTool(), c.pen);
    EXPECT_EQ(tools->getRecentlyUsedPenTool()->getName(), c.recentPen);
  }
  EXPECT_EQ(changes, 4);
  // An unknown tool name is reported by the return value.
  EXPECT_FALSE(tools->setActiveTool("laser"));
  EXPECT_EQ(tools->getTool("pen")->getToolProperty("linewidth").toDouble(), 3.0);
  EXPECT_EQ(tools->getTool("pen")->getToolProperty("pencolor").toString(), "#000000");
}

TEST_F(PageTest, LiveDesktopShowsOnlyWhileTheModeIsOn) {
  CVelliqorView* view = CVelliqor::getView();
  // Asking for the desktop while the mode is off has no effect, and the request is not kept for
  // later. Once the mode is on it has to be made again.
  view->showLiveDesktop();
  EXPECT_FALSE(view->isLiveDesktopShown());
  view->setLiveDesktopMode(true, false);
  view->showLiveDesktop();
  EXPECT_TRUE(view->isLiveDesktopShown());
  view->setLiveDesktopMode(false, false);
  EXPECT_FALSE(view->isLiveDesktopShown());
  // The action does in one step what took two calls above: it turns the mode on and shows the
  // desktop.
  EXPECT_TRUE(kit.core().actionManager()->triggerAction("topic.desktop"));
  EXPECT_TRUE(view->liveDesktopMode());
  EXPECT_TRUE(view->isLiveDesktopShown());
}

TEST_F(PageTest, TheDesktopEntryLeadsBackToTheBoard) {
  CVelliqorView* view = CVelliqor::getView();
  CActionManager* actions = kit.core().actionManager();
  boost::shared_ptr<CTopic> other(new RecordingTopic("other", &calls));
  document()->addTopic(other);
  CTopic* board = workspace()->getCurrentTopic();
  // The second way picks the topic that is already current. It makes no topic switch, yet it must
  // still end the desktop mode, so the workspace cannot simply return early when the topic is
  // unchanged.
  const struct {
    const char* way;
    std::function<void()> back;
  } ways[] = {
      {"the entry again", [&] { actions->getAction("topic.desktop")->trigger(); }},
      {"the page shown", [&] { workspace()->setCurrentTopicAndPage(board, -1, -1, true); }},
      {"another page", [&] { workspace()->setCurrentTopicAndPage(other.get(), -1, -1, true); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    // Each round starts from the board with the mode off, whatever the round before it left
    // behind.
    workspace()->setCurrentTopicAndPage(board, -1, -1, true);
    actions->getAction("topic.desktop")->trigger();  // as the menu and the companion launcher do
    ASSERT_TRUE(view->isLiveDesktopShown());
    EXPECT_TRUE(actions->getAction("topic.desktop")->isChecked());
    w.back();
    EXPECT_FALSE(view->liveDesktopMode());
    EXPECT_FALSE(view->isLiveDesktopShown());
    EXPECT_FALSE(actions->getAction("topic.desktop")->isChecked());
  }
  // A page that shows the desktop by itself keeps its mode when the entry is chosen twice.
  view->setLiveDesktopMode(true, false);
  actions->getAction("topic.desktop")->trigger();
  actions->getAction("topic.desktop")->trigger();
  EXPECT_TRUE(view->liveDesktopMode());
  view->setLiveDesktopMode(false, false);
}

TEST_F(PageTest, WhereTheDesktopShowsThroughPicturesGiveWayAndThePageLiesOnTheScreen) {
  kit.setScreenGeometry(QRect(0, 0, 1400, 1050));  // 5 page units a pixel
  CVelliqorView* view = CVelliqor::getView();
  view->resize(800, 600);
  CPaper* paper = workspace()->getCurrentPaper();
  ASSERT_TRUE(paper);
  const boost::shared_ptr<CComponent> picture = CComponent::create("image");
  const boost::shared_ptr<CComponent> stroke = CComponent::create("line");
  paper->insertComponentTo(-1, picture, 0);
  paper->insertComponentTo(-1, stroke, 1);
  for (bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "translucent window" : "opaque window");
    view->window()->setAttribute(Qt::WA_TranslucentBackground, translucent);
    // The scale is taken before the mode goes on, as the opaque window must keep exactly this one.
    const double fitted = view->getCurrentScale();
    view->setLiveDesktopMode(true, false);
    // Seeing through takes both the mode and a translucent window. In an opaque window the
    // pictures stay visible and the page keeps its fitted scale.
    EXPECT_EQ(view->seesThroughToDesktop(), translucent);
    EXPECT_EQ(picture->graphicsItem()->isVisible(), !translucent);
    EXPECT_TRUE(stroke->graphicsItem()->isVisible());
    if (translucent) {
      // With 5 page units to a pixel the scale is 1 / 5 = 0.2. The page then lies on the screen at
      // its true size, so ink meets the desktop spot it was drawn over.
      EXPECT_DOUBLE_EQ(view->getCurrentScale(), 0.2);
      const QPoint centre = view->viewport()->rect().center();
      const QPointF onPage = view->mapToScene(centre);
      // A page point is the global screen pixel times 5: pixel (400, 300) lies at (2000, 1500).
      // The tolerance of 5 units below is one pixel.
      const QPointF expected = QPointF(view->viewport()->mapToGlobal(centre)) * 5;
      EXPECT_NEAR(onPage.x(), expected.x(), 5);
      EXPECT_NEAR(onPage.y(), expected.y(), 5);
    } else {
      EXPECT_DOUBLE_EQ(view->getCurrentScale(), fitted);
    }
    // Leaving the mode must bring the hidden picture back, and the next round relies on that.
    view->setLiveDesktopMode(false, false);
    EXPECT_TRUE(picture->graphicsItem()->isVisible());
    EXPECT_FALSE(view->seesThroughToDesktop());
  }
}

// The board is not filled under an opaque picture, yet nothing changes to the eye: the picture's edges
// between pixels, the page and the board around it, and what shows through a translucent picture.
TEST_F(PageTest, TheBoardLooksTheSameThoughNotFilledUnderOpaquePictures) {
  CVelliqorView* view = CVelliqor::getView();
  view->resize(703, 517);  // a scale that puts the pictures' edges between pixels
  CPaper* paper = workspace()->getCurrentPaper();
  ASSERT_TRUE(paper);
  // The bounding rectangle is centred on the component's origin and the position is the centre of
  // the wanted area, so together they cover exactly that area. For the red picture the centre is
  // (2500.5, 2003.5) and the rectangle starts at (-1499.5, -1000.5).
  const auto place = [&](const QColor& colour, QImage::Format format, const QRectF& where) {
    QImage image(16, 16, format);
    image.fill(colour);
    const boost::shared_ptr<CComponent> picture = CComponent::create("image");
    picture->setPropertyValue("imagepixmap", QPixmap::fromImage(image));
    picture->setPropertyValue("position", where.center());
    picture->setPropertyValue("boundingrect", QRectF(QPointF(-where.width() / 2, -where.height() / 2), where.size()));
    paper->insertComponentTo(-1, picture, 0);
    return picture;
  };
  // RGB32 has no alpha channel, so this pixmap counts as opaque. The second picture's format
  // carries alpha, and the page must still be painted beneath it.
  const auto opaquePicture = place(Qt::red, QImage::Format_RGB32, QRectF(1001, 1003, 2999, 2001));
  const auto translucentPicture =
      place(QColor(0, 0, 255, 128), QImage::Format_ARGB32_Premultiplied, QRectF(4501, 997, 1503, 1499));
  CHostTestKit::processEvents();
  // Worked out afresh in each round, because the view's mapping may differ once the mode has
  // changed.
  const auto onScreen = [view](const boost::shared_ptr<CComponent>& picture) {
    return view->mapFromScene(picture->graphicsItem()->sceneBoundingRect()).boundingRect();
  };
  const QColor board(96, 96, 96), page(Qt::white), desktop = view->viewport()->palette().color(view->viewport()->backgroundRole());
  // Two steps of tolerance per channel absorb rounding in the blending. Alpha is not compared.
  const auto near = [](QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) <= 2 && std::abs(qGreen(pixel) - colour.green()) <= 2 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 2;
  };
  for (bool desktopShown : {false, true}) {
    SCOPED_TRACE(desktopShown ? "live desktop shown" : "page shown");
    view->setLiveDesktopMode(desktopShown, false);
    if (desktopShown) view->showLiveDesktop();
    const QImage shown = view->viewport()->grab().toImage();
    const QRect opaque = onScreen(opaquePicture), translucent = onScreen(translucentPicture);
    const QColor under = desktopShown ? desktop : page;
    // Blue at alpha 128 is close to an even mix with what lies under it. Over the white page this
    // gives (128, 128, 255).
    const QColor through((under.red() + 1) / 2, (under.green() + 1) / 2, (under.blue() + 255 + 1) / 2);
    const QPoint centre = opaque.center();
    EXPECT_TRUE(near(shown.pixel(centre), Qt::red));
    // Three pixels beyond the edge is clear of any pixel the picture covers in part, so the plain
    // background must show there.
    for (const QPoint& outside : {QPoint(opaque.left() - 3, centre.y()), QPoint(opaque.right() + 3, centre.y()),
                                  QPoint(centre.x(), opaque.top() - 3), QPoint(centre.x(), opaque.bottom() + 3)})
      EXPECT_TRUE(near(shown.pixel(outside), under)) << outside.x() << "," << outside.y();
    EXPECT_TRUE(near(shown.pixel(translucent.center()), through));
    if (!desktopShown) {
      EXPECT_TRUE(near(shown.pixel(0, shown.height() / 2), board)) << "the board beside the page";
    }
    // Every pixel is one that was painted: the picture, what lies around or under it, or the board.
    int unpainted = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb pixel = shown.pixel(x, y);
        if (!near(pixel, Qt::red) && !near(pixel, under) && !near(pixel, through) && !near(pixel, board)) ++unpainted;
      }
    EXPECT_EQ(unpainted, 0);
  }
  view->setLiveDesktopMode(false, false);
}

TEST_F(PageTest, ScreenSizeBecomesLogicalUnits) {
  kit.setScreenGeometry(QRect(0, 0, 1400, 1050));
  // A screen 1400 pixels wide becomes 7000 units, a factor of 5. The smaller size below uses the
  // same factor, so the result depends on the screen and not on the size passed in.
  EXPECT_EQ(CPaper::toLPSize(QSize(1400, 1050)), QSize(7000, 5250));
  EXPECT_EQ(CPaper::toLPSize(QSize(700, 100)), QSize(3500, 500));
}

}  // namespace

namespace {

class BoardToolTest : public ::testing::Test {
protected:
  // The kit is a member and so already exists when this runs, which getView needs. Events are
  // processed after show so that the resize has settled before tests map pixels to the page.
  void SetUp() override {
    view = CVelliqor::getView();
    view->resize(700, 525);
    view->show();
    CHostTestKit::processEvents();
  }
  // A press and a release with no move between them. A tool has to take the end point from the
  // release, and equal points make a click.
  void stroke(QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &release);
  }
  CPaper* page() { return kit.core().workspace()->getCurrentPaper(); }
  CHostTestKit kit;
  CVelliqorView* view = nullptr;
};

TEST_F(BoardToolTest, PenStrokeInsertsAStrokeWithThePensLook) {
  CVelliqor::getToolManager()->setActiveTool("pen");
  stroke(QPoint(100, 100), QPoint(300, 100));
  ASSERT_EQ(page()->getComponentCount(), 1);
  CComponent* ink = page()->getComponents()[0].get();
  EXPECT_EQ(ink->getType(), "stroke");
  EXPECT_EQ(ink->getPropertyValue("pencolor").toString(), "#000000");
  // Three pixels on screen whatever the zoom.
  EXPECT_NEAR(ink->getPropertyValue("linewidth").toDouble() * view->getCurrentScale(), 3.0, 1e-9);
  EXPECT_EQ(view->mapFromScene(velliqor::inkStrokePoints(*ink).first()), QPoint(100, 100));
}

TEST_F(BoardToolTest, EraserRemovesTheComponentUnderThePointerAsAnUndoStep) {
  CVelliqor::getToolManager()->setActiveTool("pen");
  stroke(QPoint(100, 100), QPoint(300, 100));
  CVelliqor::getToolManager()->setActiveTool("eraser");
  // The click lands halfway along the stroke, away from both points it was drawn with, so the
  // eraser has to hit the line itself and not just its ends.
  stroke(QPoint(200, 100), QPoint(200, 100));
  EXPECT_EQ(page()->getComponentCount(), 0);
  kit.core().workspace()->getCurrentDocument()->undoStack()->undo();
  EXPECT_EQ(page()->getComponentCount(), 1);
}

TEST_F(BoardToolTest, InLiveDesktopModeTheEraserLeavesThePicturesAlone) {
  const boost::shared_ptr<CComponent> picture = CComponent::create("image");
  // The picture is centred under pixel (200, 200), and the pen stroke crosses that same pixel. One
  // click position can therefore meet both, and later the picture alone.
  picture->setPropertyValue("position", view->mapToScene(QPoint(200, 200)));
  picture->setPropertyValue("boundingrect", QRectF(-1000, -1000, 2000, 2000));
  QPixmap frame(8, 8);
  frame.fill(Qt::darkGreen);
  picture->setPropertyValue("imagepixmap", frame);
  page()->insertComponentTo(-1, picture, 0);
  CVelliqor::getToolManager()->setActiveTool("pen");
  stroke(QPoint(100, 200), QPoint(300, 200));
  ASSERT_EQ(page()->getComponentCount(), 2);
  view->setLiveDesktopMode(true, false);
  CVelliqor::getToolManager()->setActiveTool("eraser");

  stroke(QPoint(200, 200), QPoint(200, 200));  // over the stroke: the stroke goes
  ASSERT_EQ(page()->getComponentCount(), 1);
  EXPECT_EQ(page()->getComponents()[0]->getType(), "image");
  stroke(QPoint(200, 200), QPoint(200, 200));  // over the picture alone: nothing goes
  EXPECT_EQ(page()->getComponentCount(), 1);

  view->setLiveDesktopMode(false, false);  // on an ordinary page a picture is erased like the rest
  // The same click as before, with only the mode changed, now removes the picture.
  stroke(QPoint(200, 200), QPoint(200, 200));
  EXPECT_EQ(page()->getComponentCount(), 0);
}

TEST_F(BoardToolTest, RefusedPrivilegeDrawsNothing) {
  // The pen depends on the privilege for inserting lines, although the component it makes has the
  // type "stroke".
  kit.refusePrivilege("tool.insertline");
  CVelliqor::getToolManager()->setActiveTool("pen");
  stroke(QPoint(100, 100), QPoint(300, 100));
  EXPECT_EQ(page()->getComponentCount(), 0);
}

TEST(GridHelper, SnapsOnlyWhenAskedOrShown) {
  struct Case {
    bool snapping;
    bool onlyWhenShown;
    QPointF in;
    QPointF out;
  };
  // Snapping goes to the nearest multiple of 100: 149 and 51 both become 100, and -151 becomes
  // -200, so negative values are rounded and not cut towards zero. With snapping off, a point
  // still snaps when the second argument is false.
  const Case cases[] = {{false, true, {149, 51}, {149, 51}},
                        {false, false, {149, 51}, {100, 100}},
                        {true, true, {149, 51}, {100, 100}},
                        {true, true, {-151, 0}, {-200, 0}}};
  // The snap setting is static and not tied to this test, so the guard is made before the first
  // change to it.
  const CScopedGridSettings grid;
  for (const Case& c : cases) {
    CGridHelper::setSnapEnabled(c.snapping);
    EXPECT_EQ(CGridHelper::snapToAnyIntersection(c.in, c.onlyWhenShown), c.out);
  }
}

}  // namespace

namespace {

TEST_F(PageTest, DialogsInLiveDesktopModeAreAnnounced) {
  QStringList seen;
  const CScopedConnection shown(QObject::connect(
      CControlSignalSource::get(), &CControlSignalSource::signalDialogDisplayedInLiveDesktopMode, [&seen] { seen << "shown"; }));
  const CScopedConnection hidden(QObject::connect(
      CControlSignalSource::get(), &CControlSignalSource::signalDialogHiddenInLiveDesktopMode, [&seen] { seen << "hidden"; }));
  // The dialog has no parent and is not made known to the host. The signals must follow from its
  // being shown and hidden alone.
  QDialog dialog;
  dialog.show();
  dialog.hide();
  EXPECT_TRUE(seen.isEmpty());
  CVelliqor::getView()->setLiveDesktopMode(true, false);
  dialog.show();
  dialog.hide();
  EXPECT_EQ(seen, QStringList({"shown", "hidden"}));
}

}  // namespace

namespace {

TEST_F(PageTest, SelectionCoversTheShownPage) {
  // Two flat lines, each 100 long. The second starts at 1000, so the selection has to reach at
  // least 1000 + 100 = 1100.
  for (double x : {100.0, 1000.0}) {
    boost::shared_ptr<CComponent> line = CComponent::create("line");
    line->setPropertyValue("position", QPointF(x, 100));
    line->setPropertyValue("lineend", QPointF(100, 0));
    line->setPropertyValue("boundingrect", QRectF(0, 0, 100, 0));
    ASSERT_TRUE(CVelliqor::invokeInsertCommand(line, -1, -1));
  }
  CSelectionManager* selection = CVelliqor::getSelectionManager();
  selection->selectAll(true);
  EXPECT_EQ(selection->selectedCount(), 2);
  const QRectF rect = selection->selectedItemsRect();
  // Bounds instead of exact values, since the rectangle may be larger than the bare lines.
  EXPECT_LE(rect.left(), 100);
  EXPECT_GE(rect.right(), 1100);
  selection->clearSelection();
  EXPECT_EQ(selection->selectedCount(), 0);
  EXPECT_TRUE(selection->selectedItemsRect().isNull());
}

}  // namespace

namespace {

// A page type that, like a camera page, still talks to the host when it is destroyed.
class LastWordsTopic : public CTopic {
public:
  explicit LastWordsTopic(bool* heard) : CTopic("last words"), heard_(heard) { appendNewPaper(); }
  // The getters are tested first and the view is called only if all three answer, so a host that
  // went too early gives a failed expectation and not a crash.
  ~LastWordsTopic() override {
    *heard_ = CVelliqor::getView() && CVelliqor::getActionManager() && CVelliqor::getToolManager();
    if (*heard_) CVelliqor::getView()->setLiveDesktopMode(false, false);
  }

private:
  bool* heard_;
};

TEST(HostShutdown, PagesGoWhileTheHostStillServes) {
  // Declared outside the block because the topic writes to it while the kit is being destroyed.
  bool heard = false;
  {
    CHostTestKit kit;
    // The topic is passed as a temporary, so the test holds no reference and its destructor runs
    // no later than the end of the block. The flag stays false if that did not happen or if a
    // getter returned null.
    kit.core().workspace()->getCurrentDocument()->addTopic(boost::shared_ptr<CTopic>(new LastWordsTopic(&heard)));
  }
  EXPECT_TRUE(heard);
}

}  // namespace
