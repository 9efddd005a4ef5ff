// Inter-process messages between two real processes: the test is receiver "peer.A", a forked child
// is receiver "peer.B".
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>

#include "../src/interproc_internal.h"
#include "child_process.h"
#include "interproc_fixture.h"
#include "pump_messages.h"
#include "value_pipe.h"
#include "winsys/process_liveness.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"

using namespace interproctest;
using testenv::ChildProcess;
using testenv::ValuePipe;

namespace {

constexpr unsigned kTimeoutMs = 10000;

// Requests by their first byte: 'e' echo, 'm' the reply limit, 'b' 3000 bytes, 'a' calls peer.A back
// (a one-way "note", then a request), 'r' what arrived one-way so far, 's' stops the process before
// it answers, 'q' quit.
struct PeerListener : wox::InterProcMsgListener {
  std::string received;
  void onData(const std::vector<char>& message) override { received += "data:" + text(message) + ";"; }
  void onText(const std::string& message) override { received += "text:" + message + ";"; }
  std::string onTextRequest(const std::string& request, unsigned) override { return "T" + request; }
  void onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned maxReply) override {
    const std::string rest = text(request).substr(1);
    switch (request.at(0)) {
      case 'e': reply = bytes(rest); break;
      case 'm': reply = bytes(std::to_string(maxReply)); break;
      case 'b': reply.assign(3000, 'b'); break;
      case 'r': reply = bytes(received); break;
      case 'a': {
        wox::InterProcMsgSender back("peer", "A", 1024);
        std::vector<char> answer;
        const bool noted = back.send(bytes("note"), kTimeoutMs);
        const bool answered = back.request(bytes("x"), answer, kTimeoutMs);
        reply = bytes(std::string(noted ? "noted," : "lost,") + (answered ? text(answer) : "no answer"));
        break;
      }
      case 's':
        raise(SIGSTOP);
        reply = bytes("went on");
        break;
      case 'q':
        PostQuitMessage(0);
        reply = bytes("bye");
        break;
    }
  }
};

int runPeer(ValuePipe& pipe, bool serve) {
  PeerListener listener;
  wox::InterProcMsgReceiver receiver("peer", "B", true);
  if (!receiver.start(nullptr, nullptr, &listener)) return 2;
  pipe.send(hwndId(receiver.getWindow()));
  if (!serve) _exit(0);  // gone without clean-up, as after a crash
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
  return 0;
}

struct TwoProcesses : testing::Test {
  ValuePipe pipe;
  ChildProcess peer{[this](ChildProcess::Channel&) { return runPeer(pipe, true); }};
  DWORD peerWindow = 0;
  wox::InterProcMsgSender sender{"peer", "B", 1024};

  void SetUp() override { ASSERT_TRUE(pipe.receive(peerWindow)); }
  void TearDown() override {
    std::vector<char> reply;
    EXPECT_TRUE(sender.request(bytes("q"), reply, kTimeoutMs));
    EXPECT_EQ(text(reply), "bye");
    EXPECT_EQ(peer.wait(), 0);
  }
  std::string ask(const std::string& request) {
    std::vector<char> reply;
    EXPECT_TRUE(sender.request(bytes(request), reply, kTimeoutMs)) << request;
    return text(reply);
  }
};

}  // namespace

TEST_F(TwoProcesses, RequestsAndOneWayMessages) {
  const Listed entry = listed("peer.B");
  EXPECT_EQ(entry.type, REG_DWORD);
  EXPECT_EQ(entry.value, peerWindow);

  EXPECT_EQ(ask("ehello"), "hello");
  std::string textReply;
  EXPECT_TRUE(sender.requestText("hi", textReply, kTimeoutMs));
  EXPECT_EQ(textReply, "Thi");
  EXPECT_EQ(hwndId(sender.getWindow()), peerWindow);

  EXPECT_TRUE(sender.send(bytes("abc"), kTimeoutMs));
  EXPECT_TRUE(sender.sendText("words", kTimeoutMs));
  EXPECT_TRUE(sender.send({}, kTimeoutMs));
  const std::string all = "data:abc;text:words;data:;";
  std::string received;
  for (int i = 0; i < 500 && received != all; ++i) received = ask("r");
  EXPECT_EQ(received, all);
}

// A receiver stopped after the request went out answers nothing until it goes on: a sender told how
// to see that gives up at once instead of holding its thread until the time-out, and its next
// request, once the receiver goes on, is answered.
TEST_F(TwoProcesses, ARequestGivesUpOnAReceiverStoppedWhileItWaits) {
  const pid_t child = peer.pid();
  sender.setGiveUpWhen([child] { return winsys::processStopped(static_cast<std::uint32_t>(child)); });
  std::vector<char> reply;
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_FALSE(sender.request(bytes("s"), reply, 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10));
  ASSERT_EQ(::kill(child, SIGCONT), 0);
  EXPECT_EQ(ask("eagain"), "again");
}

TEST_F(TwoProcesses, SectionNameSizesAndRepliesCutToTheSection) {
  char name[64];
  std::snprintf(name, sizeof name, "WOXLIBINTERPROC%x_%x", peerWindow, GetCurrentThreadId());
  struct Step {
    std::string request;
    std::string reply;
    unsigned sectionSize;
  } steps[] = {
      {"m" + std::string(9, '.'), "1024", 1028},
      {"m" + std::string(4999, '.'), "5000", 5004},
      {"m", "5000", 5004},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(ask(step.request), step.reply);
    EXPECT_EQ(sender.getSection().name(), name);
    EXPECT_EQ(sender.getSection().size(), step.sectionSize);
  }
  EXPECT_EQ(ask("b").size(), 3000u);  // fits the 5000-byte section now

  wox::InterProcMsgSender small("peer", "B", 1024);
  std::vector<char> reply;
  ASSERT_TRUE(small.request(bytes("b"), reply, kTimeoutMs));
  EXPECT_EQ(reply, std::vector<char>(1024, 'b'));
}

TEST_F(TwoProcesses, AWaitingThreadServesRequestsButDeliversOneWayMessagesLater) {
  RecordingListener own;
  own.answer = [](const std::vector<char>& request) { return bytes("from A:" + text(request)); };
  wox::InterProcMsgReceiver receiver("peer", "A", true);
  ASSERT_TRUE(receiver.start(nullptr, nullptr, &own));

  EXPECT_EQ(ask("a"), "noted,from A:x");
  EXPECT_TRUE(own.data.empty());  // arrived during the wait, not delivered yet
  EXPECT_EQ(wox::interproc::lifecycle::storedMessages(), 1u);
  EXPECT_TRUE(testenv::pumpMessagesUntil([&] { return !own.data.empty(); }));
  EXPECT_EQ(text(own.data.at(0)), "note");
}

TEST(InterProcess, DeadPeerFailsQuickly) {
  ValuePipe pipe;
  ChildProcess peer([&](ChildProcess::Channel&) { return runPeer(pipe, false); });
  DWORD window = 0;
  ASSERT_TRUE(pipe.receive(window));
  EXPECT_EQ(peer.wait(), 0);
  EXPECT_EQ(listed("peer.B").value, window);  // left behind

  wox::InterProcMsgSender sender("peer", "B", 1024);
  std::vector<char> reply;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sender.request(bytes("ehello"), reply, 180000));
  EXPECT_FALSE(sender.send(bytes("x"), 180000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}
