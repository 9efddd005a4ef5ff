// Receiver names, the receiver list and the life of receiver windows.
#include <gtest/gtest.h>

#include "interproc_fixture.h"
#include "wox/exception.h"
#include "wox/interproc_receiver.h"

using namespace interproctest;

TEST(ReceiverName, CharactersAndEmptyParts) {
  struct Case {
    std::string process, receiver;
    std::string error;  // empty: accepted
  } cases[] = {
      {"ZamoPlayer", "action", ""},
      {"", "x_1", ""},
      {"ZamoPlayer", "a-b", "invalid char in receiver name:a-b"},
      {"ZamoPlayer", "a.b", "invalid char in receiver name:a.b"},
      {"Zamo Player", "action", "invalid char in receiver name:Zamo Player"},
      {"ZamoPlayer", "", "empty name"},
  };
  // Each receiver lives for one pass, so its reserved name is gone again before the next case.
  for (const Case& c : cases) {
    wox::InterProcMsgReceiver receiver;
    if (c.error.empty()) {
      // An accepted name is listed at once, before any start. Bad characters and an empty receiver
      // part throw, whereas a name already taken only returns false.
      EXPECT_TRUE(receiver.setName(c.process, c.receiver, false));
      EXPECT_EQ(receiver.getFullName(), c.process + "." + c.receiver);
      EXPECT_EQ(listed(c.process + "." + c.receiver).type, REG_DWORD);
      continue;
    }
    try {
      receiver.setName(c.process, c.receiver, false);
      ADD_FAILURE() << "accepted " << c.process << "." << c.receiver;
    } catch (const wox::LogicError& error) {
      // The message begins with the place of the throw, which ends in "): ", so only its tail is
      // compared.
      EXPECT_TRUE(endsWith(error.message(), "): " + c.error)) << error.message();
    }
    EXPECT_EQ(receiver.getFullName(), "");
  }
}

// Without overwrite an existing entry wins even if no receiver of this test stands behind it, and
// it stays untouched. With overwrite the entry is replaced by 0, which means reserved but without
// a window until start.
TEST(ReceiverName, OverwriteDecidesOverAStaleEntry) {
  list("ZamoPlayer.action", REG_DWORD, 0x4242);
  wox::InterProcMsgReceiver polite;
  EXPECT_FALSE(polite.setName("ZamoPlayer", "action", false));
  EXPECT_EQ(polite.getFullName(), "");
  EXPECT_EQ(listed("ZamoPlayer.action").value, 0x4242u);

  wox::InterProcMsgReceiver player("ZamoPlayer", "action", true);
  EXPECT_EQ(player.getFullName(), "ZamoPlayer.action");
  EXPECT_EQ(player.getProcessName(), "ZamoPlayer");
  EXPECT_EQ(player.getReceiverName(), "action");
  const Listed entry = listed("ZamoPlayer.action");
  EXPECT_EQ(entry.type, REG_DWORD);
  EXPECT_EQ(entry.value, 0u);
}

// Both receivers live at once, so the entry of the first keeps its number from being given to the
// second. The digits follow the 8 letters of the prefix: "AUTONAME17" would give 17.
TEST(ReceiverName, AutomaticNamesAreFreeNumberedNames) {
  wox::InterProcMsgReceiver first("ZamoPlayer");
  wox::InterProcMsgReceiver second("ZamoPlayer");
  for (const wox::InterProcMsgReceiver* receiver : {&first, &second}) {
    const std::string part = receiver->getReceiverName();
    ASSERT_EQ(part.compare(0, 8, "AUTONAME"), 0) << part;
    const int number = std::stoi(part.substr(8));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 32767);
    EXPECT_EQ(listed(receiver->getFullName()).type, REG_DWORD);
  }
  EXPECT_NE(first.getFullName(), second.getFullName());
}

// Walks one receiver through its life. Stopping destroys the window but leaves its handle in the
// list, and that leftover blocks a restart until setName with overwrite reserves the name afresh.
TEST(Receiver, StartListsTheWindowAndStopKeepsTheOldHandle) {
  RecordingListener listener;
  wox::InterProcMsgReceiver receiver("proc", "recv", true);
  EXPECT_FALSE(receiver.isStarted());
  ASSERT_TRUE(receiver.start(nullptr, nullptr, &listener));
  const HWND window = receiver.getWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  Listed entry = listed("proc.recv");
  EXPECT_EQ(entry.type, REG_DWORD);
  EXPECT_EQ(entry.value, hwndId(window));

  EXPECT_FALSE(receiver.setName("proc", "other", true));  // not while started
  receiver.stop();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(listed("proc.recv").value, hwndId(window));
  EXPECT_FALSE(receiver.start(nullptr, nullptr, &listener));  // the stale handle holds the name
  EXPECT_TRUE(receiver.setName("proc", "recv", true));
  EXPECT_TRUE(receiver.start(nullptr, nullptr, &listener));
  EXPECT_NE(listed("proc.recv").value, 0u);
}

// Both constructors succeed because neither receiver has a window yet. Overwrite covers only the
// reserving: at start the second finds the first one's handle in the entry and fails without
// changing it.
TEST(Receiver, ALiveReceiverKeepsItsName) {
  wox::InterProcMsgReceiver first("proc", "shared", true);
  wox::InterProcMsgReceiver second("proc", "shared", true);
  ASSERT_TRUE(first.start(nullptr, nullptr, nullptr));
  EXPECT_FALSE(second.start(nullptr, nullptr, nullptr));
  EXPECT_FALSE(second.isStarted());
  EXPECT_EQ(listed("proc.shared").value, hwndId(first.getWindow()));
}

// A receiver removes the entry while it still holds what that receiver put there, be it the
// reservation or its window. In the third case the successor has listed its own window under the
// name, so the entry must outlive the first receiver.
TEST(Receiver, DestructionRemovesOnlyItsOwnEntry) {
  struct Case {
    bool start;
    bool takenOver;
    bool remains;
  } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    auto receiver = std::make_unique<wox::InterProcMsgReceiver>("proc", "gone", true);
    if (c.start) {
      ASSERT_TRUE(receiver->start(nullptr, nullptr, nullptr));
    }
    std::unique_ptr<wox::InterProcMsgReceiver> successor;
    if (c.takenOver) {
      receiver->stop();
      successor = std::make_unique<wox::InterProcMsgReceiver>("proc", "gone", true);
      ASSERT_TRUE(successor->start(nullptr, nullptr, nullptr));
    }
    // The successor is still running here, so an entry that remains can be compared with its
    // window below.
    receiver.reset();
    EXPECT_EQ(listed("proc.gone").type != REG_NONE, c.remains) << c.start << c.takenOver;
    if (successor) {
      EXPECT_EQ(listed("proc.gone").value, hwndId(successor->getWindow()));
    }
  }
}

// Two started receivers share a name, each with its own window. Stopping the first must not take
// away anything the second needs to get its messages dispatched.
TEST(Receiver, StoppingOneReceiverLeavesAnotherOfTheSameNameServed) {
  RecordingListener firstListener, secondListener;
  wox::InterProcMsgReceiver first("proc", "relay", true);
  ASSERT_TRUE(first.start(nullptr, nullptr, &firstListener));
  wox::InterProcMsgReceiver second("proc", "relay", true);  // takes the name over
  ASSERT_TRUE(second.start(nullptr, nullptr, &secondListener));
  first.stop();
  // Posted straight to the window, so the result depends on the dispatching alone and not on what
  // the list says.
  PostMessageA(second.getWindow(), wox::WM_INTERPROC_POST, 1, 2);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(secondListener.posts.size(), 1u);
}

// A name goes only if it begins with "p." and has something after the dot. That spares "p" and
// "p.", "px.a" for want of the dot, and "q.p.a" because the match must be at the start.
TEST(ReceiverList, RemoveProcessEntriesTakesOnlyThatProcessesNames) {
  list("p.a", REG_DWORD, 1);
  list("p.b", REG_DWORD, 0);
  list("p", REG_DWORD, 2);
  list("p.", REG_DWORD, 3);
  list("px.a", REG_DWORD, 4);
  list("q.p.a", REG_DWORD, 5);
  wox::removeProcessEntries("p");
  struct Case {
    const char* name;
    bool remains;
  } cases[] = {{"p.a", false}, {"p.b", false}, {"p", true}, {"p.", true}, {"px.a", true}, {"q.p.a", true}};
  // The type decides, not the value: "p.b" is listed with 0, which a missing entry would give as
  // well.
  for (const Case& c : cases) EXPECT_EQ(listed(c.name).type == REG_DWORD, c.remains) << c.name;
}
