// Sending and receiving within one process: delivery, failures, bad sections and the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "../src/interproc_internal.h"
#include "interproc_fixture.h"
#include "pump_messages.h"
#include "winsys/clock.h"
#include "winsys/message_box.h"
#include "winsys/section.h"
#include "wox/exception.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"
#include "wox/shared_memory.h"

using namespace interproctest;

namespace {

constexpr unsigned kTimeoutMs = 10000;

// A receiver on a thread of its own that serves nothing until released, then serves until destroyed.
// It logs one-way messages as they are and requests as "?" + request, and answers "re:" + request.
class HeldReceiver {
public:
  explicit HeldReceiver(const std::string& name) {
    thread_ = std::thread([this, name] {
      Logger listener(*this);
      wox::InterProcMsgReceiver receiver("held", name, true);
      started_.set_value(receiver.start(nullptr, nullptr, &listener));
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return released_ || ending_; });
      }
      while (!ending()) testenv::pumpMessagesFor(10);
    });
  }
  ~HeldReceiver() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  bool started() { return started_.get_future().get(); }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  // Waits (real time) until the listener got count messages.
  bool waitForLog(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return log_.size() >= count; });
  }
  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

private:
  struct Logger : wox::InterProcMsgListener {
    explicit Logger(HeldReceiver& owner) : owner(owner) {}
    void onData(const std::vector<char>& message) override { owner.append(text(message)); }
    void onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned) override {
      owner.append("?" + text(request));
      reply = bytes("re:" + text(request));
    }
    HeldReceiver& owner;
  };
  void append(const std::string& entry) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(entry);
    }
    changed_.notify_all();
  }
  bool ending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ending_;
  }

  std::thread thread_;
  std::promise<bool> started_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  bool ending_ = false;
  std::vector<std::string> log_;
};

// Time for tests that act at a chosen point of a send: atPause runs at every pause of a wait, on
// whichever thread pauses. Manual time moves only by the pauses; real time is the system's.
class PausingClock : public winsys::ManualClock {
public:
  enum Time { kManual, kReal };
  PausingClock(Time time, std::function<void()> atPause) : time_(time), atPause_(std::move(atPause)) {}
  std::uint64_t nowMs() override { return time_ == kReal ? winsys::systemClock().nowMs() : ManualClock::nowMs(); }
  void sleepMs(DWORD ms) override {
    atPause_();
    if (time_ == kReal)
      winsys::systemClock().sleepMs(ms);
    else
      ManualClock::sleepMs(ms);
  }

private:
  Time time_;
  std::function<void()> atPause_;
};

LRESULT lastResult = 0;
void keepResult(HWND, UINT, ULONG_PTR, LRESULT result) { lastResult = result; }

}  // namespace

TEST(Sender, NoLiveListedWindowFailsAtOnce) {
  struct Case {
    const char* what;
    DWORD type;
    DWORD value;
  } cases[] = {{"not listed", REG_NONE, 0}, {"reserved only", REG_DWORD, 0}, {"not a number", REG_SZ, 0x31},
               {"stale handle", REG_DWORD, 0x7FFFFFF0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.type != REG_NONE) list("t.target", c.type, c.value);
    wox::InterProcMsgSender sender("t", "target", 1024);
    std::vector<char> reply;
    std::string textReply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sender.send(bytes("x"), 180000));
    EXPECT_FALSE(sender.sendText("x", 180000));
    EXPECT_FALSE(sender.request(bytes("x"), reply, 180000));
    EXPECT_FALSE(sender.requestText("x", textReply, 180000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(sender.getWindow(), nullptr);
    EXPECT_EQ(sender.refresh(), c.value != 0 && c.type == REG_DWORD);
  }
}

TEST(Sender, RequestsAndMessagesToAReceiverOfTheSameThread) {
  RecordingListener listener;
  wox::InterProcMsgReceiver receiver("t", "self", true);
  ASSERT_TRUE(receiver.start(nullptr, nullptr, &listener));
  wox::InterProcMsgSender sender("t", "self", 1024);

  std::vector<char> reply;
  ASSERT_TRUE(sender.request(bytes("hello"), reply, 1000));
  EXPECT_EQ(text(reply), "re:hello");
  std::string textReply;
  ASSERT_TRUE(sender.requestText("hi", textReply, 1000));
  EXPECT_EQ(textReply, "text:hi");
  EXPECT_EQ(sender.getWindow(), receiver.getWindow());

  ASSERT_TRUE(sender.send(bytes("abc"), 1000));
  ASSERT_TRUE(sender.send({}, 1000));
  ASSERT_TRUE(sender.sendText("t", 1000));
  ASSERT_TRUE(sender.post(5, 6));
  EXPECT_TRUE(listener.data.empty());  // delivered from the message loop only
  testenv::pumpMessagesUntil([&] { return listener.data.size() == 2 && !listener.texts.empty(); });
  ASSERT_EQ(listener.data.size(), 2u);
  EXPECT_EQ(text(listener.data[0]), "abc");
  EXPECT_TRUE(listener.data[1].empty());
  EXPECT_EQ(listener.texts, std::vector<std::string>{"t"});
  ASSERT_EQ(listener.posts.size(), 1u);
  EXPECT_EQ(listener.posts[0], std::make_pair(WPARAM(5), LPARAM(6)));
  EXPECT_EQ(wox::interproc::lifecycle::storedMessages(), 0u);
}

TEST(Sender, WindowWithoutListenerRefusesRequestsAndDropsMessages) {
  wox::InterProcMsgReceiver receiver("t", "mute", true);
  ASSERT_TRUE(receiver.start(nullptr, nullptr, nullptr));
  wox::InterProcMsgSender sender("t", "mute", 1024);
  std::vector<char> reply;
  EXPECT_FALSE(sender.request(bytes("q"), reply, 1000));
  EXPECT_TRUE(sender.send(bytes("dropped"), 1000));
  EXPECT_EQ(wox::interproc::lifecycle::storedMessages(), 1u);
  testenv::pumpMessagesFor(20);
  EXPECT_EQ(wox::interproc::lifecycle::storedMessages(), 0u);
}

TEST(Sender, FailingListenerGivesAnEmptyReplyAndAnErrorBox) {
  struct Case {
    std::function<void()> fail;
    std::string box;
  } cases[] = {
      {[] { throw wox::LogicError(WOX_LOCATED("boom")); }, "): boom"},
      {[] { throw std::runtime_error("other"); }, "Caught unexpected exception in receiverProc"},
  };
  for (const Case& c : cases) {
    winsys::RecordingMessageBoxSink boxes;
    winsys::ScopedMessageBoxSink scope(boxes);
    RecordingListener listener;
    listener.answer = [&](const std::vector<char>&) -> std::vector<char> {
      c.fail();
      return {};
    };
    wox::InterProcMsgReceiver receiver("t", "failing", true);
    ASSERT_TRUE(receiver.start(nullptr, nullptr, &listener));
    wox::InterProcMsgSender sender("t", "failing", 1024);
    std::vector<char> reply = bytes("stale");
    EXPECT_TRUE(sender.request(bytes("my own request"), reply, 1000));
    EXPECT_TRUE(reply.empty()) << text(reply);
    EXPECT_EQ(listener.maxReplies.size(), 1u);  // answered once, not tried again
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "ERROR");
    EXPECT_TRUE(endsWith(boxes.boxes()[0].text, c.box)) << boxes.boxes()[0].text;
  }
}

TEST(Sender, ThrowingOneWayListenerStillEmptiesTheStore) {
  winsys::RecordingMessageBoxSink boxes;
  winsys::ScopedMessageBoxSink scope(boxes);
  struct Throwing : wox::InterProcMsgListener {
    void onData(const std::vector<char>&) override { throw wox::FatalException("bad data"); }
  } listener;
  wox::InterProcMsgReceiver receiver("t", "throwing", true);
  ASSERT_TRUE(receiver.start(nullptr, nullptr, &listener));
  wox::InterProcMsgSender sender("t", "throwing", 16);
  ASSERT_TRUE(sender.send(bytes("x"), 1000));
  testenv::pumpMessagesUntil([&] { return !boxes.boxes().empty(); });
  EXPECT_EQ(boxes.boxes().at(0).text, "bad data");
  EXPECT_EQ(wox::interproc::lifecycle::storedMessages(), 0u);
}

TEST(Receiver, ForgedSectionsAreRefusedWithoutTouchingMoreThanTheSection) {
  RecordingListener listener;
  wox::InterProcMsgReceiver receiver("t", "forged", true);
  ASSERT_TRUE(receiver.start(nullptr, nullptr, &listener));
  const HWND window = receiver.getWindow();
  constexpr DWORD kThread = 0xABC;
  const std::string name = wox::interproc::sectionName(window, kThread);
  struct Case {
    unsigned sectionSize;  // 0: no section
    std::uint32_t count;
    WPARAM claimed;
    std::string box;  // empty: accepted
  } cases[] = {
      {0, 0, 1028, "OpenFileMapping failure:2, name = " + name},
      {64, 10, 2, "invalid buffSize:2"},
      {64, 10, 4096, "invalid buffSize:4096"},
      {64, 10, (WPARAM(1) << 32) + 64, "invalid buffSize:4294967360"},
      {64, 61, 64, "invalid data buffSize = 64, messageSize = 61"},
      {64, 0xFFFFFFFF, 64, "invalid data buffSize = 64, messageSize = 4294967295"},
      {64, 29, 32, "invalid data buffSize = 32, messageSize = 29"},
      {64, 60, 64, ""},
  };
  for (const UINT message : {wox::WM_INTERPROC_REQUEST_DATA, wox::WM_INTERPROC_DATA}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.box);
      winsys::RecordingMessageBoxSink boxes;
      winsys::ScopedMessageBoxSink scope(boxes);
      wox::SharedMemory section;
      if (c.sectionSize != 0) {
        char* view = static_cast<char*>(section.create(name, c.sectionSize));
        std::memcpy(view, &c.count, sizeof c.count);
        std::memset(view + 4, 'q', c.sectionSize - 4);
      }
      lastResult = 12345;
      ASSERT_TRUE(SendMessageCallbackA(window, message, c.claimed, kThread, keepResult, 0));
      if (c.box.empty()) {
        EXPECT_EQ(lastResult, 0);
        EXPECT_TRUE(boxes.boxes().empty());
      } else {
        EXPECT_EQ(lastResult, -1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(endsWith(boxes.boxes()[0].text, c.box)) << boxes.boxes()[0].text;
      }
      section.close();
      EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);  // nothing created or left
    }
  }
  testenv::pumpMessagesFor(20);
  ASSERT_EQ(listener.data.size(), 1u);
  EXPECT_EQ(listener.data[0], std::vector<char>(60, 'q'));
  ASSERT_EQ(listener.maxReplies.size(), 1u);
  EXPECT_EQ(listener.maxReplies[0], 60u);
}

// A box that serves the messages coming while it shows, as a modal box does: the first one shown
// brings another forged message in.
class ReenteringBoxSink : public winsys::MessageBoxSink {
public:
  explicit ReenteringBoxSink(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
  int show(const winsys::MessageBoxRequest& request) override {
    texts.push_back(request.text);
    if (texts.size() == 1) meanwhile_();
    return IDOK;
  }
  std::vector<std::string> texts;

private:
  std::function<void()> meanwhile_;
};

TEST(Receiver, FailuresWhileAnErrorBoxShowsAreRefusedWithoutAnotherBox) {
  RecordingListener listener;
  listener.answer = [](const std::vector<char>&) -> std::vector<char> { throw wox::LogicError(WOX_LOCATED("listener failed")); };
  wox::InterProcMsgReceiver receiver("t", "flooded", true);
  ASSERT_TRUE(receiver.start(nullptr, nullptr, &listener));
  const HWND window = receiver.getWindow();
  const std::string name = wox::interproc::sectionName(window, 0xABC);
  // The forged message names a section that does not exist; the second failure is the listener's.
  struct Case {
    std::string during;
    std::function<void()> send;
  } cases[] = {
      {"a forged message", [&] { SendMessageCallbackA(window, wox::WM_INTERPROC_REQUEST_DATA, 64, 0xABC, keepResult, 0); }},
      {"a failing listener", [&] {
         wox::SharedMemory section;
         char* view = static_cast<char*>(section.create(name, 64));
         const std::uint32_t count = 1;
         std::memcpy(view, &count, sizeof count);
         SendMessageCallbackA(window, wox::WM_INTERPROC_REQUEST_DATA, 64, 0xABC, keepResult, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.during);
    LRESULT meanwhile = 12345;
    ReenteringBoxSink boxes([&] {
      lastResult = 12345;
      c.send();
      meanwhile = lastResult;
    });
    winsys::ScopedMessageBoxSink scope(boxes);
    lastResult = 12345;
    ASSERT_TRUE(SendMessageCallbackA(window, wox::WM_INTERPROC_REQUEST_DATA, 1028, 0xABC, keepResult, 0));
    EXPECT_EQ(lastResult, -1);
    EXPECT_NE(meanwhile, 12345);  // answered at once, not after a box of its own
    EXPECT_EQ(boxes.texts.size(), 1u);

    // Once the box is gone, the next failure shows again.
    ASSERT_TRUE(SendMessageCallbackA(window, wox::WM_INTERPROC_REQUEST_DATA, 1028, 0xABC, keepResult, 0));
    EXPECT_EQ(boxes.texts.size(), 2u);
  }
}

// A sender aimed at a receiver that never answers, with time on a manual clock.
struct SenderWait : testing::Test {
  HeldReceiver deaf{"peer"};
  winsys::ManualClock clock;
  std::unique_ptr<winsys::ScopedClock> scope;
  wox::InterProcMsgSender sender{"held", "peer", 1024};
  std::vector<char> reply;

  void SetUp() override {
    ASSERT_TRUE(deaf.started());
    scope = std::make_unique<winsys::ScopedClock>(clock);
  }
  // The pauses of one try: 1 ms in the first 20 passes, then 10 ms ones.
  static std::vector<DWORD> pauses(int longOnes) {
    std::vector<DWORD> sleeps(20, 1);
    sleeps.insert(sleeps.end(), longOnes, 10);
    return sleeps;
  }
};

TEST_F(SenderWait, WithoutACachedWindowTheListedOneIsTriedOnce) {
  EXPECT_FALSE(sender.send(bytes("anyone?"), 50));
  EXPECT_EQ(clock.sleeps(), pauses(4));
}

TEST_F(SenderWait, TimeOutEndsEachTryAndTheSecondWaitsForTheFirstAnswer) {
  // A cached window: a timed-out try is followed by a second one, which sends nothing new while the
  // first may still be answered, and waits for that answer as long again.
  ASSERT_TRUE(sender.refresh());
  EXPECT_FALSE(sender.request(bytes("anyone?"), reply, 1000));
  EXPECT_EQ(sender.getWindow(), nullptr);
  // Each try ends once more than 1000 ms have passed: 20 x 1 + 99 x 10.
  std::vector<DWORD> expected = pauses(99);
  const std::vector<DWORD> second = pauses(99);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(clock.sleeps(), expected);
}

TEST_F(SenderWait, QuitMessageEndsTheTryAndIsConsumed) {
  ASSERT_TRUE(sender.refresh());
  PostQuitMessage(3);
  EXPECT_FALSE(sender.request(bytes("anyone?"), reply, 100));
  // The first try ended at its first peek; only the second one waited out its time-out.
  EXPECT_EQ(clock.sleeps(), pauses(9));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Code that the thread serves while a send waits (here a post to its own receiver) may send to the
// same receiver again; both messages then use the one section of that thread and window. Each must
// still reach the receiver once, and a request its own reply.
TEST(Sender, MessageSentWhileAnEarlierOneWaitsReachesTheReceiverAfterIt) {
  struct Case {
    const char* what;
    bool request;
    std::vector<std::string> log;
  } cases[] = {{"after a one-way message", false, {"first", "second"}},
               {"after a request", true, {"?first", "second"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<HeldReceiver> held;
    HeldReceiver& slow = held.emplace("slow");
    ASSERT_TRUE(slow.started());
    wox::InterProcMsgSender sender("held", "slow", 1024);
    struct SendsAgain : wox::InterProcMsgListener {
      explicit SendsAgain(wox::InterProcMsgSender& sender) : sender(sender) {}
      void onPost(WPARAM, LPARAM) override {
        sending = true;
        sent = sender.send(bytes("second"), kTimeoutMs);
      }
      wox::InterProcMsgSender& sender;
      std::atomic<bool> sending{false};
      bool sent = false;
    } nested(sender);
    wox::InterProcMsgReceiver front("t", "front", true);
    ASSERT_TRUE(front.start(nullptr, nullptr, &nested));
    // The held receiver starts serving at the first pause after the second send began.
    PausingClock clock(PausingClock::kReal, [&] {
      if (nested.sending) slow.release();
    });
    winsys::ScopedClock scope(clock);
    // The held receiver's thread pauses on this clock too: it ends before the clock goes.
    struct EndsBeforeTheClock {
      std::optional<HeldReceiver>& receiver;
      ~EndsBeforeTheClock() { receiver.reset(); }
    } endsFirst{held};

    ASSERT_TRUE(PostMessageA(front.getWindow(), wox::WM_INTERPROC_POST, 0, 0));
    std::vector<char> reply;
    EXPECT_TRUE(c.request ? sender.request(bytes("first"), reply, kTimeoutMs) : sender.send(bytes("first"), kTimeoutMs));
    EXPECT_TRUE(nested.sent);
    if (c.request) {
      EXPECT_EQ(text(reply), "re:first");
    }
    ASSERT_TRUE(slow.waitForLog(2));
    EXPECT_EQ(slow.log(), c.log);
  }
}

// A try that timed out may still reach the receiver: the second try waits for it instead of sending
// the message again. A receiver that answers during the second try gets the message once and the
// call succeeds; one that answers later still gets it once.
TEST(Sender, TimedOutMessageIsNotSentAgain) {
  constexpr unsigned kShortTimeoutMs = 100;
  struct Case {
    const char* what;
    bool answersDuringSecondTry;
  } cases[] = {{"answers during the second try", true}, {"answers after the call", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldReceiver late("late");
    ASSERT_TRUE(late.started());
    wox::InterProcMsgSender sender("held", "late", 1024);
    ASSERT_TRUE(sender.refresh());  // a cached window: a timed-out try is followed by a second one
    const std::thread::id sendingThread = std::this_thread::get_id();
    std::unique_ptr<PausingClock> clock;
    clock = std::make_unique<PausingClock>(PausingClock::kManual, [&] {
      // Once the first try has timed out, the receiver serves what waits for it.
      if (c.answersDuringSecondTry && std::this_thread::get_id() == sendingThread &&
          clock->nowMs() > 1000 + kShortTimeoutMs) {
        late.release();
        late.waitForLog(1);
      }
    });
    auto scope = std::make_unique<winsys::ScopedClock>(*clock);
    EXPECT_EQ(sender.send(bytes("late"), kShortTimeoutMs), c.answersDuringSecondTry);
    scope.reset();

    late.release();
    ASSERT_TRUE(sender.send(bytes("end"), kTimeoutMs));
    ASSERT_TRUE(late.waitForLog(2));
    EXPECT_EQ(late.log(), (std::vector<std::string>{"late", "end"}));
  }
}
