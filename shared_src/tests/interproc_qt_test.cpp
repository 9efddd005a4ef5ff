// A receiver on a thread that runs a Qt event loop, served through the loop's message pump.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTimer>

#include "child_process.h"
#include "interproc_fixture.h"
#include "qtglue/message_pump.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"

using namespace interproctest;

namespace {

// Adds user and system time of the whole process, all threads together, so only the difference
// between two calls says anything.
double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

}  // namespace

TEST(ReceiverInQtLoop, ServedFromTheEventLoopWithoutPolling) {
  int argc = 1;
  char name[8] = "test";
  char* argv[2] = {name, nullptr};
  QCoreApplication app(argc, argv);
  qtglue::MessagePump pump;
  RecordingListener listener;
  wox::InterProcMsgReceiver receiver("qt", "loop", true);
  ASSERT_TRUE(receiver.start(nullptr, nullptr, &listener));

  // The receiver is listed before the child starts, so its first request finds a window. The exit
  // code tells what failed: 1 the request or its reply, 2 the final one-way message.
  testenv::ChildProcess peer([](testenv::ChildProcess::Channel& channel) {
    wox::InterProcMsgSender sender("qt", "loop", 1024);
    std::vector<char> reply;
    if (!sender.request(bytes("ping"), reply, 10000) || text(reply) != "re:ping") return 1;
    channel.await();  // the loop idles meanwhile
    return sender.send(bytes("done"), 10000) ? 0 : 2;
  });
  double idleCpu = -1;
  // A lost message would leave the loop running for good; code 3 fails the check on exec()
  // instead.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!listener.data.empty()) QCoreApplication::exit(0);
    // Negative means not measured yet. The first reading replaces it, so later ticks during the
    // half second don't start a second measurement.
    if (listener.maxReplies.size() == 1 && idleCpu < 0) {
      // The request was served; measure a quiet half second, then let the peer finish.
      idleCpu = processCpuMs();
      QTimer::singleShot(500, [&] {
        idleCpu = processCpuMs() - idleCpu;
        peer.channel().signal();
      });
    }
  });
  watch.start(20);
  EXPECT_EQ(app.exec(), 0);
  EXPECT_EQ(peer.wait(), 0);
  ASSERT_EQ(listener.data.size(), 1u);
  EXPECT_EQ(text(listener.data[0]), "done");
  EXPECT_GE(idleCpu, 0);
  // A loop that polls without sleeping would use close to 500 ms here; the 20 ms watch timer's own
  // ticks, about 25 of them, count too.
  EXPECT_LT(idleCpu, 100.0) << "the loop kept the processor busy while idle";
}
