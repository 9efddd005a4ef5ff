// The list template of the camera chain and the controller's list of opened cameras.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "abst_iterator.h"
#include "fake_transport.h"
#include "winsys/clock.h"
#include "zamo_iterator.h"

namespace {

// Items that count their deletions.
struct Item {
  explicit Item(int* deleted) : deleted(deleted) {}
  ~Item() { ++*deleted; }
  int* deleted;
};

// A list that borrows the fixture's items.
class ListFixture : public ::testing::Test {
protected:
  // Declared before owners: members are destroyed in reverse order, and the items' destructors
  // still increment this counter.
  int deleted = 0;
  std::unique_ptr<Item> owners[3] = {std::make_unique<Item>(&deleted), std::make_unique<Item>(&deleted),
                                     std::make_unique<Item>(&deleted)};
  Item* storage[3] = {owners[0].get(), owners[1].get(), owners[2].get()};
  AbstIterator<Item> list;
};

TEST_F(ListFixture, AddPutsTheCursorBackOnTheFirstItem) {
  list.Add(storage[0]);
  list.Add(storage[1]);
  // Next moves first and answers afterwards: from the first item it gives the second, and the
  // following call steps past the end and answers null.
  EXPECT_EQ(storage[1], list.Next());
  EXPECT_EQ(nullptr, list.Next());
  EXPECT_FALSE(list.IsValid());

  // The answer is the first item, not the one just added, and the cursor is usable again although
  // it stood past the end.
  EXPECT_EQ(storage[0], list.Add(storage[2]));
  EXPECT_EQ(storage[0], list.Current());
  EXPECT_TRUE(list.IsValid());
}

TEST_F(ListFixture, WalkingPastTheEndRaises) {
  list.Add(storage[0]);
  // The first step past the end is allowed and answers null, which lets a loop stop there; Next
  // and Current raise from then on.
  EXPECT_EQ(nullptr, list.Next());
  EXPECT_THROW(list.Next(), std::invalid_argument);
  EXPECT_THROW(list.Current(), std::invalid_argument);
}

TEST_F(ListFixture, GetAtAnswersNullOutsideTheList) {
  list.Add(storage[0]);
  // Null can be a stored item, so a null from GetAt does not tell index 1, which holds one, from
  // index 2, which is outside. Count does.
  list.Add(nullptr);
  EXPECT_EQ(storage[0], list.GetAt(0));
  EXPECT_EQ(nullptr, list.GetAt(1));
  EXPECT_EQ(nullptr, list.GetAt(2));
  EXPECT_EQ(2, list.Count());
}

TEST_F(ListFixture, RemovalKeepsTheCursorAndShiftsLaterItems) {
  for (Item* item : storage) list.Add(item);
  list.Next();
  EXPECT_EQ(storage[1], list.RemoveCurrent());
  // The cursor keeps its position, not its item: with index 1 removed, the third item moves into
  // that place and is current without a call to Next.
  EXPECT_EQ(storage[2], list.Current());
  EXPECT_EQ(storage[0], list.RemoveAt(0));
  EXPECT_EQ(nullptr, list.RemoveAt(5));
  EXPECT_EQ(1, list.Count());
  EXPECT_EQ(0, deleted) << "removing hands items back without deleting them";
}

TEST_F(ListFixture, EmptyListsAnswerNull) {
  EXPECT_EQ(nullptr, list.First());
  // Current answers null on an empty list, whereas on a list with items a cursor past the end
  // raises.
  EXPECT_EQ(nullptr, list.Current());
  EXPECT_EQ(nullptr, list.RemoveCurrent());
  EXPECT_EQ(nullptr, list.RemoveAt(0));
  EXPECT_FALSE(list.IsValid());
}

TEST_F(ListFixture, RemoveAllDeletesTheItemsButDestructionDoesNot) {
  {
    // This list dies at the end of the block while the fixture still owns the item; a deleting
    // destructor would raise the count and free the item twice.
    AbstIterator<Item> borrowed;
    borrowed.Add(storage[0]);
  }
  EXPECT_EQ(0, deleted);

  AbstIterator<Item> owning;
  owning.Add(new Item(&deleted));
  owning.Add(nullptr);
  owning.Add(new Item(&deleted));
  // Moves the cursor to the last item, so RemoveAll has to reach the items in front of it too. The
  // null entry adds nothing to the count of two.
  owning.Next();
  owning.Next();
  owning.RemoveAll();
  EXPECT_EQ(2, deleted);
  EXPECT_EQ(0, owning.Count());
}

TEST(CiZamoDeviceIterator, FindsByModelAndClosesWhatItDeletes) {
  winsys::ManualClock clock;
  winsys::ScopedClock scoped(clock);
  FakeTransport transport;
  CDeviceInfo recordA(1);
  CDeviceInfo recordB(3);
  CiZamoDeviceIterator cameras;
  // The list takes ownership here. The records and the transport are declared before it, so they
  // outlive the cameras that point to them.
  cameras.Add(makeCamera(1, &recordA, &transport).release());
  // A gap that FindByModel must step over to reach model 3 and that RemoveAll must accept.
  cameras.Add(nullptr);
  cameras.Add(makeCamera(3, &recordB, &transport).release());
  for (WORD i : {0, 2}) ASSERT_EQ(1, cameras.GetAt(i)->Open());

  EXPECT_EQ(cameras.GetAt(2), cameras.FindByModel(3));
  EXPECT_EQ(nullptr, cameras.FindByModel(2));

  cameras.RemoveAll();
  EXPECT_EQ(0, cameras.Count());
  // Both cameras share one transport, so its log shows one close for each.
  EXPECT_EQ(2, transport.count("close"));
  EXPECT_EQ(0, recordA.GetState());
  EXPECT_EQ(0, recordB.GetState());
}

}  // namespace
