// The player watches the page that connected last, and closes once that page's process has gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "host_watch.h"
#include "memo_logic.h"
#include "player_fixture.h"
#include "player_protocol.h"
#include "root_manager.h"
#include "value_pipe.h"
#include "wire.h"
#include "wox/interproc_receiver.h"

using namespace memo;
using namespace playertest;
using testenv::ChildProcess;
using testenv::ValuePipe;

namespace {

// A page in a process of its own: its receiver's name goes through the pipe, then it waits to be told to end.
struct PageProcess {
  // The pipe is declared before the child because members are initialised in that order, and the
  // child's function sends through it.
  ValuePipe pipe;
  ChildProcess child{[this](ChildProcess::Channel& channel) {
    wox::InterProcMsgReceiver receiver;
    receiver.setAutoName(kPlayerProcessName);
    if (!receiver.start(nullptr, nullptr, nullptr)) return 2;
    const std::string part = receiver.getReceiverName();
    pipe.send(static_cast<std::uint32_t>(part.size()));
    // Each byte travels as one 32-bit value; going through unsigned char keeps 0x80 as 128 instead
    // of extending its sign.
    for (char c : part) pipe.send(static_cast<std::uint32_t>(static_cast<unsigned char>(c)));
    channel.await();
    return 0;
  }};
  // Reads the length, then that many characters, and so uses up what the page sent: call it once.
  // If the pipe fails, the name comes back empty or short.
  std::string part() {
    std::uint32_t size = 0, c = 0;
    std::string name;
    if (!pipe.receive(size)) return name;
    while (name.size() < size && pipe.receive(c)) name += static_cast<char>(c);
    return name;
  }
  winsys::ProcessIdentity identity() const { return winsys::processIdentityOf(static_cast<std::uint32_t>(child.pid())); }
};

TEST(HostWatch, TellsOnceWhenTheWatchedProcessHasEnded) {
  int told = 0;
  HostWatch watch([&] { ++told; });
  watch.check();
  EXPECT_EQ(told, 0) << "nobody watched";

  ChildProcess child([](ChildProcess::Channel& channel) {
    channel.await();
    return 0;
  });
  watch.watch(winsys::processIdentityOf(static_cast<std::uint32_t>(child.pid())));
  ASSERT_NE(watch.watched(), 0u);
  watch.check();
  EXPECT_EQ(told, 0) << "still running";
  ASSERT_EQ(kill(child.pid(), SIGKILL), 0);
  // Waiting for the child first makes sure that it has ended before the check. The second check
  // then shows that the count stays at 1.
  child.wait();
  watch.check();
  watch.check();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(watch.watched(), 0u);
}

class HostWatchConnectTest : public PlayerFixture {
protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    makeView(640, 480);
    RootManager::instance().init();
    logic = RootManager::instance().logic();
    ASSERT_EQ(logic->start(), 0);
  }
  MemoLogic* logic = nullptr;
};

TEST_F(HostWatchConnectTest, TheProcessOfTheLastConnectedPageIsWatched) {
  PageProcess page;
  const std::string part = page.part();
  ASSERT_FALSE(part.empty());
  std::vector<char> reply;
  logic->onRequest(connectMessage(part), reply, 1024);
  EXPECT_EQ(reply, bytes({0, 0, 0, 0}));
  // The connect message carries only the receiver's name, so the player has to find the process
  // behind it. The identities are compared while the page still waits on its channel.
  EXPECT_EQ(logic->hostWatch().watched(), page.identity());
  page.child.channel().signal();
  EXPECT_EQ(page.child.wait(), 0);
}

}  // namespace
