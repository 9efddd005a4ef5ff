// The logger client against a stand-in log receiver, and without one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "log_receiver.h"
#include "wox/logger.h"

using logtest::LogReceiver;
using Strings = std::vector<std::string>;

namespace {

constexpr char kProcess[] = "logtest";
// A thread's loggers live as long as the process: tests that keep one (getLogger) each use a name of
// their own.

template <class Call>
std::chrono::milliseconds timed(Call call) {
  // The steady clock never jumps with the wall clock, so a time adjustment during the run cannot
  // upset the limits checked below.
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace

// The number at the start of the answer becomes the level: "12 and more" gives 12. Zero, a
// negative number or text without a leading number makes createLogger return null.
TEST(Logger, LevelAnswerDecidesWhetherALoggerExists) {
  struct Case {
    const char* answer;
    int level;  // 0: no logger
  } cases[] = {{"3", 3}, {"12 and more", 12}, {"0", 0}, {"-2", 0}, {"none", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // A new receiver for each case starts with an empty request list. Its destructor joins the
    // serving thread at the end of the pass, also on continue, before the next case registers the
    // same name.
    LogReceiver receiver(kProcess, c.answer);
    ASSERT_TRUE(receiver.started());
    const std::shared_ptr<wox::Logger> logger = wox::LoggerMapManager::createLogger(kProcess, "cam");
    EXPECT_EQ(receiver.requests(), Strings{"L"});
    if (c.level == 0) {
      EXPECT_EQ(logger, nullptr);
      continue;
    }
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->getLevel(), c.level);
    EXPECT_EQ(logger->getName(), "cam");
  }
}

TEST(Logger, CommandTexts) {
  LogReceiver receiver(kProcess, "1");
  ASSERT_TRUE(receiver.started());
  const std::shared_ptr<wox::Logger> logger = wox::LoggerMapManager::createLogger(kProcess, "cam");
  ASSERT_NE(logger, nullptr);
  logger->log(3, "x");
  // The receiver answered level 1, yet level 7 is sent as well: log does no filtering of its own.
  // Commas need no escaping, because the text is whatever follows the second comma.
  logger->log(7, "above the logger's own level, with, commas");
  logger->flush();
  wox::shutdownLogger(kProcess);
  // The list is read without waiting, so the test relies on each call returning only after the
  // receiver has recorded its request.
  EXPECT_EQ(receiver.requests(),
            (Strings{"L", "Pcam,3,x", "Pcam,7,above the logger's own level, with, commas", "Fcam", "Q"}));
}

TEST(Logger, LineLongerThanTheBufferArrivesWhole) {
  LogReceiver receiver(kProcess, "1");
  ASSERT_TRUE(receiver.started());
  const std::shared_ptr<wox::Logger> logger = wox::LoggerMapManager::createLogger(kProcess, "cam");
  ASSERT_NE(logger, nullptr);
  // With the prefix "Pcam,2," the request is 1507 characters long and must arrive as one piece.
  const std::string text(1500, 'a');
  logger->log(2, text);
  const Strings requests = receiver.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1], "Pcam,2," + text);
}

TEST(Logger, OneLoggerPerThreadAndName) {
  LogReceiver receiver(kProcess, "4");
  ASSERT_TRUE(receiver.started());
  const auto first = wox::getLogger(kProcess, "cam");
  const auto again = wox::getLogger(kProcess, "cam");
  const auto other = wox::getLogger(kProcess, "view");
  std::shared_ptr<wox::Logger> elsewhere;
  // The join makes the assignment visible before the checks, and the shared pointer keeps the
  // logger usable after its thread has ended.
  std::thread([&] { elsewhere = wox::getLogger(kProcess, "cam"); }).join();

  EXPECT_FALSE(first->isEmpty());
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_NE(first, elsewhere);
  EXPECT_FALSE(elsewhere->isEmpty());
  // The first, other and elsewhere loggers cost one query each; the repeated call for "cam" adds
  // none.
  EXPECT_EQ(receiver.requests(), (Strings{"L", "L", "L"})) << "one level query per thread and name";
}

TEST(Logger, RefusedLoggerIsTheEmptyOneAndAskedForAgain) {
  LogReceiver receiver(kProcess, "0");
  ASSERT_TRUE(receiver.started());
  const auto logger = wox::getLogger(kProcess, "refused");
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(logger->isEmpty());
  // A refusal yields the shared empty logger instead of null, so callers can log and flush without
  // a check.
  EXPECT_EQ(logger, wox::LoggerMapManager::emptyLogger());
  logger->log(3, "x");
  logger->flush();
  EXPECT_EQ(wox::getLogger(kProcess, "refused"), logger);
  EXPECT_EQ(receiver.requests(), (Strings{"L", "L"})) << "the empty logger sends nothing; no result is kept";
}

TEST(Logger, NoReceiverCallsReturnAtOnce) {
  std::shared_ptr<wox::Logger> created;
  std::shared_ptr<wox::Logger> perThread;
  const auto elapsed = timed([&] {
    wox::shutdownLogger(kProcess);
    created = wox::LoggerMapManager::createLogger(kProcess, "cam");
    perThread = wox::getLogger(kProcess, "silent");
    perThread->log(1, "x");
    perThread->flush();
  });
  EXPECT_LT(elapsed.count(), 1000) << "no wait for the 30 s time-out";
  EXPECT_EQ(created, nullptr);
  // Without a receiver the two functions differ: createLogger gives null, getLogger the empty
  // logger.
  ASSERT_NE(perThread, nullptr);
  EXPECT_TRUE(perThread->isEmpty());
}

TEST(Logger, ReceiverGoneAfterCreationIsIgnored) {
  std::shared_ptr<wox::Logger> logger;
  {
    // The inner scope ends the receiver while the logger lives on, so the calls below have nobody
    // to reach.
    LogReceiver receiver(kProcess, "2");
    ASSERT_TRUE(receiver.started());
    logger = wox::LoggerMapManager::createLogger(kProcess, "cam");
  }
  ASSERT_NE(logger, nullptr);
  const auto elapsed = timed([&] {
    logger->log(1, "x");
    logger->flush();
  });
  EXPECT_LT(elapsed.count(), 1000);
}
