// Turning the pages of a topic and the undo history of each page.
#include <gtest/gtest.h>

#include <QUndoGroup>
#include <QUndoStack>

#include "velliqor/action.h"
#include "velliqor/component.h"
#include "velliqor/document.h"
#include "velliqor/messagebox.h"
#include "velliqor/pageturn.h"
#include "velliqor/paper.h"
#include "velliqor/testkit.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"

namespace {

class PageTurnTest : public ::testing::Test {
protected:
  CWorkspace* workspace() { return kit.core().workspace(); }
  CDocument* document() { return workspace()->getCurrentDocument(); }
  CTopic* whiteboard() { return document()->getWhiteboardTopic(); }
  // A topic of one page, as the camera page is.
  CTopic* addOnePageTopic() {
    boost::shared_ptr<CTopic> topic(new CTopic("one page"));
    topic->appendNewPaper();
    document()->addTopic(topic);
    return topic.get();
  }
  bool trigger(const char* action) { return kit.core().actionManager()->triggerAction(action); }
  boost::shared_ptr<CComponent> drawLine() {
    boost::shared_ptr<CComponent> line = CComponent::create("line");
    EXPECT_TRUE(CVelliqor::invokeInsertCommand(line, -1, -1));
    return line;
  }
  CHostTestKit kit;
};

TEST_F(PageTurnTest, PreviousAndNextStayInsideTheTopicShown) {
  whiteboard()->appendNewPaper();
  whiteboard()->appendNewPaper();
  CTopic* camera = addOnePageTopic();
  workspace()->setCurrentTopicAndPage(whiteboard(), -1, -1, true);
  struct Step {
    const char* what;  // an action, or a topic to show
    bool done;
    int page;  // index in the topic shown
    const char* number;
  };
  const Step steps[] = {
      {"page.previous", false, 0, "page 1 of 3"},  // nothing before the first page
      {"page.next", true, 1, "page 2 of 3"},
      {"page.next", true, 2, "page 3 of 3"},
      {"page.next", false, 2, "page 3 of 3"},  // nor after the last
      {"page.previous", true, 1, "page 2 of 3"},
      {"camera", true, 0, "page 1 of 1"},  // the other topic's pages only
      {"page.next", false, 0, "page 1 of 1"},
      {"page.previous", false, 0, "page 1 of 1"},
      {"whiteboard", true, 0, "page 1 of 3"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const QString what = QString::fromLatin1(s.what);
    if (what == "camera") workspace()->setCurrentTopicAndPage(camera, -1, -1, true);
    else if (what == "whiteboard") workspace()->setCurrentTopicAndPage(whiteboard(), -1, -1, true);
    else EXPECT_EQ(trigger(s.what), s.done);
    CTopic* shown = workspace()->getCurrentTopic();
    EXPECT_EQ(workspace()->getCurrentPaper(), shown->getPaperAt(s.page));
    EXPECT_EQ(pageNumberText(*workspace()), s.number);
    // The menu entries and the strip's buttons are offered only where they lead somewhere.
    EXPECT_EQ(kit.core().actionManager()->getAction("page.previous")->isEnabled(), s.page > 0);
    EXPECT_EQ(kit.core().actionManager()->getAction("page.next")->isEnabled(), s.page + 1 < shown->getPaperCount());
  }
}

TEST_F(PageTurnTest, ACapturedPageIsReachedAgainAfterVisitingAnotherTopic) {
  CTopic* camera = addOnePageTopic();
  workspace()->setCurrentTopicAndPage(camera, -1, -1, true);
  CPaper* copy = camera->copyPaper(0, whiteboard());
  ASSERT_TRUE(copy);
  workspace()->setCurrentTopicAndPage(whiteboard(), copy->getID(), -1, true);
  EXPECT_EQ(pageNumberText(*workspace()), "page 2 of 2");
  workspace()->setCurrentTopicAndPage(camera, -1, -1, true);
  workspace()->setCurrentTopicAndPage(whiteboard(), -1, -1, true);
  EXPECT_EQ(pageNumberText(*workspace()), "page 1 of 2");
  EXPECT_TRUE(trigger("page.next"));
  EXPECT_EQ(workspace()->getCurrentPaper(), copy);
}

TEST_F(PageTurnTest, UndoAndRedoActOnlyOnThePageShown) {
  QUndoGroup* undo = document()->undoGroup();
  const boost::shared_ptr<CComponent> onBoard = drawLine();
  CPaper* board = workspace()->getCurrentPaper();
  CTopic* camera = addOnePageTopic();
  whiteboard()->appendNewPaper();

  // Another topic: its own (empty) history; the board's line stays whatever undo is asked.
  workspace()->setCurrentTopicAndPage(camera, -1, -1, true);
  EXPECT_FALSE(undo->canUndo());
  undo->undo();
  EXPECT_EQ(onBoard->getPaper(), board);
  drawLine();
  EXPECT_EQ(undo->undoText(), "Draw Line");
  undo->undo();
  undo->undo();
  EXPECT_EQ(camera->getPaperAt(0)->getComponentCount(), 0);
  EXPECT_EQ(onBoard->getPaper(), board);

  // Another page of the same topic has its own history too.
  workspace()->setCurrentTopicAndPage(whiteboard(), whiteboard()->getPaperAt(1)->getID(), -1, true);
  EXPECT_FALSE(undo->canUndo());
  undo->undo();
  EXPECT_EQ(onBoard->getPaper(), board);

  // Back on the page: its step is there to undo and redo.
  workspace()->setCurrentTopicAndPage(whiteboard(), board->getID(), -1, true);
  ASSERT_TRUE(undo->canUndo());
  undo->undo();
  EXPECT_EQ(board->getComponentCount(), 0);
  undo->redo();
  EXPECT_EQ(onBoard->getPaper(), board);
}

TEST_F(PageTurnTest, CalibrateTellsTheUserThatThereIsNothingToAdjust) {
  ASSERT_TRUE(trigger("settings.calibrate"));
  ASSERT_EQ(kit.messageBoxes().size(), 1);
  EXPECT_EQ(kit.messageBoxes()[0].title, "Calibrate");
  EXPECT_TRUE(kit.messageBoxes()[0].text.contains("nothing to adjust")) << kit.messageBoxes()[0].text.toStdString();
}

}  // namespace
