// The slot machine's intro, spins, random draw and the drag-out of the drawn number.
#include <QDrag>
#include <QMimeData>

#include "velliqor/component.h"
#include "velliqor/paper.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"
#include "windowfixture.h"

namespace {

// The dragged HTML is compared as a whole string, so these must match the machine's markup
// character by character, with the digits between them.
const char kHead[] =
    "<p class=MsoNormal><b style='mso-bidi-font-weight:normal'><i style='mso-bidi-font-style:normal'>"
    "<span lang=EN-US style='font-size:48.0pt;font-family:\"Arial Rounded MT Bold\";mso-bidi-font-family:Arial'>";
const char kTail[] = "</span></i></b></p>";

// Draws from a fixed list, in order.
std::function<int()> draws(QList<int> values) {
  // Copies of a std::function copy its captures. The shared pointer makes all copies take from one
  // list, so no draw is handed out twice.
  auto list = std::make_shared<QList<int>>(values);
  // A used-up list goes on giving 0, which stops a drum on digit 0.
  return [list] { return list->isEmpty() ? 0 : list->takeFirst(); };
}

class SpinTest : public WindowTest {
protected:
  void clickHub() {
    press(hubPoint());
    release(hubPoint());
  }
};

TEST_F(SpinTest, IntroSwingsTheLeverOnceAndBlinksTheKnob) {
  makeWindow(3);
  // The frame signal of the time line is Qt's own; its frames are delivered as it would.
  const QList<QTimeLine*> intros = window->findChildren<QTimeLine*>();
  ASSERT_EQ(intros.size(), 1);
  EXPECT_EQ(intros[0]->duration(), 1500);
  EXPECT_EQ(intros[0]->startFrame(), 0);
  EXPECT_EQ(intros[0]->endFrame(), 6);
  const QColor red(Qt::red), cyan(Qt::darkCyan);
  const struct {
    int angle;
    QColor knob;
  } expected[] = {{5, red}, {10, cyan}, {15, red}, {10, cyan}, {5, red}, {0, cyan}};
  // The angle rises by 5 up to 15 and falls back to 0, while the knob changes colour on each
  // frame.
  for (int frame = 1; frame <= 6; ++frame) {
    QMetaObject::invokeMethod(window.get(), "setValueTremor", Q_ARG(int, frame));
    EXPECT_EQ(window->leverAngle(), expected[frame - 1].angle) << frame;
    EXPECT_EQ(window->knobColor(), expected[frame - 1].knob) << frame;
  }
  QMetaObject::invokeMethod(window.get(), "setValueTremor", Q_ARG(int, 6));  // below 0: rests at 0, dark cyan
  EXPECT_EQ(window->leverAngle(), 0);
  EXPECT_EQ(window->knobColor(), cyan);
  window->show();
  window->hide();
  window->show();
  EXPECT_EQ(window->findChildren<QTimeLine*>().size(), 1);  // not at every show
}

TEST_F(SpinTest, HubSpinRollsAfterSixTicksAndSwingsTheLever) {
  makeWindow(3);
  window->setRandomSource(draws({}));
  EXPECT_EQ(shown(), "000");
  clickHub();
  ASSERT_TRUE(window->isDrumBusy());
  QList<int> positions, angles;
  for (int i = 1; i <= 20; ++i) {
    tick();
    positions.append(window->drumPosition(0));
    angles.append(window->leverAngle());
    if (i <= 6) {
      EXPECT_EQ(shown(), "000") << i;
    }
    if (i == 19) {
      EXPECT_FALSE(window->isStopPhase());
    }
  }
  // Each tick moves the drum by 25. It starts at 0, runs down to -150 in six ticks and jumps to
  // 750, the top of the strip, on the seventh.
  EXPECT_EQ(positions.mid(0, 8), QList<int>({-25, -50, -75, -100, -125, -150, 750, 725}));
  // The lever gains 10 on every second tick, stands at 40 on ticks 8 and 9, and is back at 0 on
  // tick 16.
  EXPECT_EQ(angles.mid(0, 17), QList<int>({0, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 20, 20, 10, 10, 0, 0}));
  EXPECT_TRUE(window->isStopPhase());  // from tick 20 on
}

TEST_F(SpinTest, DrawsStopTheDrumsRightToLeftAndTheTextKeepsLeadingZeros) {
  makeWindow(3);
  // Drum 0 (rightmost) draws first: 2, then 4, then 0 for the leftmost.
  window->setRandomSource(draws({12, 4, 30}));
  clickHub();
  const int ticks = spinToEnd();
  EXPECT_FALSE(window->isDrumBusy());
  EXPECT_EQ(window->spinTimerId(), -1);
  // The stop phase begins after 20 ticks, and a full strip of 750 takes 30 ticks at 25 each.
  EXPECT_LE(ticks, 20 + 30 + 27);
  // The last digit of the draw counts: 12 gives 2, and 750 - 2 * 75 = 600. In the same way 4 gives
  // 450, and 30 gives 0 and so 750.
  EXPECT_EQ(window->stopPosition(0), 600);
  EXPECT_EQ(window->stopPosition(1), 450);
  EXPECT_EQ(window->stopPosition(2), 750);
  EXPECT_EQ(shown(), "042");
}

TEST_F(SpinTest, StopDrawsMapToStripPositions) {
  struct Case {
    int draw;
    int stop;
    char digit;
  };
  // A stop is 750 - 75 * (draw % 10), so stops run from 75 to 750. The largest int ends in 7 and
  // gives 225.
  const Case cases[] = {{0, 750, '0'}, {9, 75, '9'}, {19, 75, '9'}, {5, 375, '5'}, {2147483647, 225, '7'}};
  for (const Case& c : cases) {
    // A fresh window for each case, so no stop or position carries over; the random source has to
    // be set again on it.
    makeWindow(1);
    window->setRandomSource(draws({c.draw}));
    clickHub();
    spinToEnd();
    EXPECT_EQ(window->stopPosition(0), c.stop) << c.draw;
    EXPECT_EQ(shown(), QString(c.digit)) << c.draw;
  }
}

TEST_F(SpinTest, ZeroRestsTheMomentItWraps) {
  makeWindow(1);
  window->setRandomSource(draws({0}));
  clickHub();
  tick(20);
  ASSERT_TRUE(window->isStopPhase());
  int ticks = 0;
  // The drum reached 750 on tick 7, so after tick 20 it stands at 750 - 13 * 25 = 425. Without the
  // test for 750 the loop would run on past the wrap.
  while (window->drumPosition(0) > 0 && window->drumPosition(0) != 750) {
    tick();
    ++ticks;
  }
  // The tick that wraps it draws 0 and ends the spin at once.
  while (window->isDrumBusy()) {
    tick();
    ++ticks;
  }
  EXPECT_EQ(window->drumPosition(0), 750);
  EXPECT_LE(ticks, 31);
}

TEST_F(SpinTest, RestartsAndLeverResetsDuringASpin) {
  makeWindow(3);
  // More ones than three drums need, because draws made before the restart are lost and an empty
  // list would bring zeros into the final "111".
  window->setRandomSource(draws({1, 1, 1, 1, 1, 1}));
  clickHub();
  // Past tick 20, so the restart has a stop phase to clear.
  tick(25);
  clickHub();  // a new spin from the beginning
  EXPECT_TRUE(window->isDrumBusy());
  EXPECT_EQ(window->tickCount(), 0);
  EXPECT_FALSE(window->isStopPhase());
  // -1 means that no stop is drawn yet. All seven slots are cleared, also those beyond the three
  // drums in use.
  for (int drum = 0; drum < 7; ++drum) EXPECT_EQ(window->stopPosition(drum), -1);

  while (window->stopPosition(0) == -1) tick();
  const int stop = window->stopPosition(0);
  // A short pull during the spin resets counter, lever and flags but keeps the timer and the stops.
  press(armPoint());
  // Well below the 50 degrees of lever angle that start a spin, so the release only resets.
  drag(atAngle(30));
  release(atAngle(30));
  EXPECT_TRUE(window->isDrumBusy());
  EXPECT_EQ(window->tickCount(), 0);
  EXPECT_EQ(window->leverAngle(), 0);
  EXPECT_FALSE(window->isStopPhase());
  EXPECT_FALSE(window->isStopAllowed());
  EXPECT_EQ(window->stopPosition(0), stop);
  spinToEnd();
  EXPECT_EQ(shown(), "111");
}

TEST_F(SpinTest, HidingStopsBetweenDigitsAndTheNextSpinGoesOnFromThere) {
  makeWindow(2);
  window->show();
  window->setRandomSource(draws({3, 3, 3, 3}));
  clickHub();
  tick(8);  // positions 725: between two digits
  window->hide();
  EXPECT_FALSE(window->isDrumBusy());
  EXPECT_EQ(window->drumPosition(0), 725);
  // ceil(725 / 75) is 10, which gives digit 0; the next digit would appear only at 675.
  EXPECT_EQ(shown(), "00");  // 10 - ceil(725 / 75)
  window->show();
  clickHub();
  tick();
  // The new spin goes on at 725 - 25 and does not repeat the run from 0 down to -150.
  EXPECT_EQ(window->drumPosition(0), 700);
}

TEST_F(SpinTest, DigitsFollowTheDrumPositions) {
  makeWindow(3);
  clickHub();
  tick(7);  // wrapped to 750
  struct Case {
    int ticks;  // further ticks
    const char* text;
  };
  // Positions 750 - 25 n: each digit shows while its section is reached from above.
  const Case cases[] = {{0, "000"}, {2, "000"}, {1, "111"}, {3, "222"}, {18, "888"}, {3, "999"}, {2, "999"}};
  for (const Case& c : cases) {
    if (c.ticks) tick(c.ticks);
    EXPECT_EQ(shown(), c.text) << window->drumPosition(0);
  }
}

TEST_F(SpinTest, GeneratorSpreadsTheDigitsEvenly) {
  // No random source is set, so the window's own generator is tested.
  makeWindow(7);
  int counts[10] = {};
  const int spins = 60;
  for (int s = 0; s < spins; ++s) {
    clickHub();
    spinToEnd();
    QString digits = shown();
    ASSERT_EQ(digits.size(), 7);
    for (QChar c : digits) ++counts[c.digitValue()];
  }
  // 420 digits: every one appears, none is far from 42.
  for (int d = 0; d < 10; ++d) {
    // The spread of such a count is about 6, so both limits lie more than four times that away
    // from 42 and chance alone rarely fails the test.
    EXPECT_GT(counts[d], 15) << d;
    EXPECT_LT(counts[d], 80) << d;
  }
}

class DragTest : public SpinTest {
protected:
  void SetUp() override {
    SpinTest::SetUp();
    // Stands in for running the drag, which would wait for a real pointer. Texts are copied here,
    // while the drag object is surely alive.
    CRandGene::setDragRunner([this](QDrag* drag, Qt::DropActions offered) {
      ++drags;
      text = drag->mimeData()->text();
      html = drag->mimeData()->html();
      actions = offered;
      return dropOnPage ? dropOntoPage(drag->mimeData()) : Qt::IgnoreAction;
    });
  }
  // The runner is static and captures this fixture, so it must be removed before the fixture is
  // destroyed.
  void TearDown() override { CRandGene::setDragRunner(nullptr); }

  Qt::DropAction dropOntoPage(const QMimeData* mime) {
    CVelliqorView* view = CVelliqor::getView();
    // Gives the viewport a size in which the drop point (200, 150) lies.
    view->resize(800, 600);
    // A drag enters before it drops, so the view gets both events in that order, with the same
    // data.
    QDragEnterEvent enter(QPoint(200, 150), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDropEvent drop(QPointF(200, 150), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  }

  void dragFrom(QPoint start, QPoint offset = QPoint(QApplication::startDragDistance(), 0)) {
    press(start);
    drag(start + offset);
    release(start + offset);
  }

  int drags = 0;
  QString text, html;
  Qt::DropActions actions;
  bool dropOnPage = false;
};

TEST_F(DragTest, FaceOffersTheDigitsAsTextAndHtmlForAMove) {
  makeWindow(3);
  dragFrom(facePoint(), QPoint(QApplication::startDragDistance() - 1, 0));  // not far enough
  EXPECT_EQ(drags, 0);
  // Distance is the sum of both axes: with a start distance of 10 this is 4 + 6, enough although
  // neither axis reaches 10 alone.
  dragFrom(facePoint(), QPoint(4, QApplication::startDragDistance() - 4));
  ASSERT_EQ(drags, 1);
  EXPECT_EQ(text, "000");
  EXPECT_EQ(html, QString(kHead) + "000" + kTail);
  EXPECT_EQ(actions, Qt::MoveAction);
  EXPECT_EQ(shown(), "000");  // the machine keeps its number

  makeWindow(7);
  dragFrom(facePoint());
  EXPECT_EQ(text, "0000000");
}

TEST_F(DragTest, NoDragFromTheCaseOrDuringASpin) {
  makeWindow(3);
  const QPoint origin = window->origin();
  dragFrom(casePoint(), QPoint(40, 0));
  EXPECT_EQ(drags, 0);
  EXPECT_EQ(window->origin(), origin + QPoint(40, 0));  // moved instead

  // The hub point is computed from the current origin, so the click still hits after the move.
  clickHub();
  press(facePoint());
  EXPECT_TRUE(window->isMoving());
  drag(facePoint() + QPoint(40, 0));
  release(facePoint() + QPoint(40, 0));
  EXPECT_EQ(drags, 0);
}

TEST_F(DragTest, DroppedNumberBecomesATextComponentOnThePage) {
  makeWindow(3);
  window->setRandomSource(draws({2, 4, 0}));
  clickHub();
  spinToEnd();
  ASSERT_EQ(shown(), "042");
  CPaper* page = CVelliqor::getWorkspace()->getCurrentPaper();
  ASSERT_TRUE(page);
  // Counted first, so that the check holds whatever the page already contains.
  const int before = page->getComponentCount();
  dropOnPage = true;
  dragFrom(facePoint());
  ASSERT_EQ(page->getComponentCount(), before + 1);
  // The new component is expected at the end of the list.
  CComponent* number = page->getComponents().last().get();
  EXPECT_EQ(number->getType(), "text");
  EXPECT_EQ(number->getPropertyValue("text").toString(), "042");
  EXPECT_EQ(number->getPropertyValue("html").toString(), QString(kHead) + "042" + kTail);
}

}  // namespace
