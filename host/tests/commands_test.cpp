// Undoable commands and batches.
#include "velliqor/topic.h"
#include <gtest/gtest.h>

#include <QUndoGroup>
#include <QUndoStack>

#include "velliqor/batchmodescope.h"
#include "velliqor/component.h"
#include "velliqor/document.h"
#include "velliqor/paper.h"
#include "velliqor/testkit.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"

namespace {

// The helpers ask the kit's workspace anew at each call, so they follow a test that changes the
// current page.
class CommandsTest : public ::testing::Test {
protected:
  QUndoStack* stack() { return kit.core().workspace()->getCurrentDocument()->undoStack(); }
  CPaper* page() { return kit.core().workspace()->getCurrentPaper(); }
  // A refused insertion fails the test but does not stop it, and the line is returned either way.
  // The caller's pointer keeps the line alive after an undo has taken it off the page, so its
  // properties can still be read.
  boost::shared_ptr<CComponent> insertLine() {
    boost::shared_ptr<CComponent> line = CComponent::create("line");
    EXPECT_TRUE(CVelliqor::invokeInsertCommand(line, -1, -1));
    return line;
  }
  CHostTestKit kit;
};

TEST_F(CommandsTest, CommandsOfOneBatchUndoAsOneStep) {
  boost::shared_ptr<CComponent> line;
  {
    // The inner block matters: the step reaches the stack only when the scope ends, so the count
    // is 0 inside and 1 after it.
    CBatchModeScope batch(-1);
    line = insertLine();
    // With the insertion this makes four commands. One undo takes back all of them: lineend goes
    // from 30 to unset, not to 20.
    for (double x : {10.0, 20.0, 30.0}) CVelliqor::invokeUpdatePropertyCommand(line->getID(), "lineend", QPointF(x, 0));
    EXPECT_EQ(page()->getComponentCount(), 1);  // each command runs at once
    EXPECT_EQ(stack()->count(), 0);
    // Without this call the end of the scope would roll the commands back.
    batch.setDiscardFlag(false);
  }
  ASSERT_EQ(stack()->count(), 1);
  EXPECT_EQ(line->getPropertyValue("lineend").toPointF(), QPointF(30, 0));
  stack()->undo();
  EXPECT_EQ(page()->getComponentCount(), 0);
  EXPECT_FALSE(line->getPropertyValue("lineend").isValid());
  stack()->redo();
  EXPECT_EQ(page()->getComponentCount(), 1);
  EXPECT_EQ(line->getPropertyValue("lineend").toPointF(), QPointF(30, 0));
}

TEST_F(CommandsTest, EmptyBatchLeavesNoStep) {
  {
    // Neither a confirmed nor a discarded batch may push a step when no command ran in it.
    CBatchModeScope batch(-1);
    batch.setDiscardFlag(false);
  }
  { CBatchModeScope discarded(-1); }
  EXPECT_EQ(stack()->count(), 0);
}

TEST_F(CommandsTest, BatchReleasedWithoutConfirmationIsRolledBack) {
  insertLine();
  {
    CBatchModeScope batch(-1);
    insertLine();
    EXPECT_EQ(page()->getComponentCount(), 2);
  }
  // Only the second line is taken back; the first was inserted before the batch and keeps its own
  // step.
  EXPECT_EQ(page()->getComponentCount(), 1);
  EXPECT_EQ(stack()->count(), 1);
}

TEST_F(CommandsTest, NestedBatchesFormOneStepDecidedByTheOutermost) {
  {
    CBatchModeScope outer(-1);
    insertLine();
    {
      // Its default would roll back a batch standing alone, yet here its line survives: two lines,
      // one step.
      CBatchModeScope inner(-1);  // left at its default: the outer scope decides
      insertLine();
    }
    outer.setDiscardFlag(false);
  }
  EXPECT_EQ(stack()->count(), 1);
  EXPECT_EQ(page()->getComponentCount(), 2);
}

TEST_F(CommandsTest, CommandsOutsideABatchAreStepsOfTheirOwn) {
  boost::shared_ptr<CComponent> line = insertLine();
  CVelliqor::invokeUpdatePropertyCommand(line->getID(), "pencolor", "#ff0000");
  EXPECT_EQ(stack()->count(), 2);
  stack()->undo();
  EXPECT_FALSE(line->getPropertyValue("pencolor").isValid());
  EXPECT_EQ(page()->getComponentCount(), 1);
}

TEST_F(CommandsTest, RefusedCommands) {
  boost::shared_ptr<CComponent> line = insertLine();
  EXPECT_FALSE(CVelliqor::invokeInsertCommand(line, -1, -1));  // already on a page
  EXPECT_FALSE(CVelliqor::invokeInsertCommand(boost::shared_ptr<CComponent>(), -1, -1));
  EXPECT_FALSE(CVelliqor::invokeInsertCommand(CComponent::create("line"), 987654, -1));  // no such page
  EXPECT_FALSE(CVelliqor::invokeUpdatePropertyCommand(987654, "position", QPointF()));
  // The one step is the first insertion; the four refused commands added none.
  EXPECT_EQ(stack()->count(), 1);
}

TEST_F(CommandsTest, ComponentTypes) {
  for (const char* type : {"image", "line", "text"}) EXPECT_TRUE(CComponent::create(type)) << type;
  EXPECT_FALSE(CComponent::create("powerpoint"));
  EXPECT_TRUE(CComponent::removePrototype("image"));
  EXPECT_FALSE(CComponent::create("image"));
  // A second removal finds nothing to remove and says so.
  EXPECT_FALSE(CComponent::removePrototype("image"));
  CComponent::registerBuiltinPrototypes();
  EXPECT_TRUE(CComponent::create("image"));
}

TEST_F(CommandsTest, APagesHistoryGoesWithThePage) {
  CDocument* document = kit.core().workspace()->getCurrentDocument();
  boost::shared_ptr<CTopic> topic(new CTopic("extra"));
  // The id is noted now, since the page can no longer be asked once it is deleted.
  const qint64 gone = topic->appendNewPaper()->getID();
  document->addTopic(topic);
  // The new page must be current, or the line and its step would go to another page.
  kit.core().workspace()->setCurrentTopicAndPage(topic.get(), -1, -1, true);
  insertLine();
  ASSERT_EQ(stack()->count(), 1);
  kit.core().workspace()->deleteTopic(document->getTopicIndex(topic.get()));
  // Drops the test's own hold on the topic, which could otherwise keep the page alive past its
  // deletion.
  topic.reset();
  EXPECT_EQ(document->undoStackOf(gone), nullptr);
  kit.core().workspace()->setCurrentTopicAndPage(document->getWhiteboardTopic(), -1, -1, true);
  // The whiteboard has had no command, so an undo offered here could only come from the deleted
  // page's history.
  EXPECT_FALSE(document->undoGroup()->canUndo());
}

}  // namespace
