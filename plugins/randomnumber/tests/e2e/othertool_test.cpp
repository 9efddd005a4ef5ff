// The slot machine and another drawing tool in its own process take turns on the screen through the
// shared block, in real time (the machine polls every 100 ms and watches every 300 ms).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>

#include <QFile>
#include <QProcess>
#include <QSharedMemory>
#include <QTest>
#include <future>
#include <memory>
#include <thread>

#include "randgene.h"
#include "rndnumaction.h"
#include "sharedinfo.h"
#include "slotsettings.h"
#include "velliqor/testkit.h"

namespace {

constexpr int kPatienceMs = 5000;

// The other tool's program, driven one command at a time.
class OtherTool {
public:
  OtherTool() {
    process_.setProgram(QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/slotdigitstest/othertool");
    process_.start();
    started_ = process_.waitForStarted(kPatienceMs) && nextLine() == "ready";
  }
  ~OtherTool() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kPatienceMs)) process_.kill();
    process_.waitForFinished(kPatienceMs);
  }
  OtherTool(const OtherTool&) = delete;
  OtherTool& operator=(const OtherTool&) = delete;

  bool started() const { return started_; }
  QString command(const QString& line) {
    process_.write((line + '\n').toUtf8());
    return nextLine();
  }
  // "<reserved start> <movement type>" as the other tool reads the block.
  QString words() { return command("words"); }
  void killHard() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
    process_.waitForFinished(kPatienceMs);
  }

private:
  QString nextLine() {
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(kPatienceMs)) return QStringLiteral("(no answer)");
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }
  QProcess process_;
  bool started_ = false;
};

class OtherToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_settingsDigit = 0;
    g_bUpdateValue = false;
  }
  CRndNumAction& action() {
    if (!action_) action_ = std::make_unique<CRndNumAction>(nullptr);
    return *action_;
  }
  bool machineShown() { return action().window() && action().window()->isVisible(); }

  CHostTestKit kit;
  std::unique_ptr<CRndNumAction> action_;
};

TEST_F(OtherToolTest, ScreenHeldByTheOtherToolIsAskedForAndTakenOnceItClearsBothWords) {
  OtherTool other;
  ASSERT_TRUE(other.started());
  ASSERT_EQ(other.command("hold 2"), "ok");
  action().exec(false);
  EXPECT_EQ(other.words(), "4 2");  // the machine asks for the screen
  QTest::qWait(350);
  EXPECT_FALSE(machineShown()) << "the other tool still holds the screen";

  ASSERT_EQ(other.command("clear"), "ok");
  EXPECT_TRUE(QTest::qWaitFor([&] { return machineShown(); }, kPatienceMs));
  EXPECT_EQ(other.words(), "0 4");
}

TEST_F(OtherToolTest, OtherToolAskingForTheScreenHidesTheMachineWhichClearsBothWords) {
  OtherTool other;
  ASSERT_TRUE(other.started());
  action().exec(false);
  ASSERT_TRUE(machineShown());
  EXPECT_EQ(other.words(), "0 4");

  ASSERT_EQ(other.command("ask 2"), "ok");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !machineShown(); }, kPatienceMs));
  EXPECT_EQ(other.words(), "0 0");
  // The other tool now takes the screen; the machine stays hidden.
  ASSERT_EQ(other.command("hold 2"), "ok");
  QTest::qWait(350);
  EXPECT_FALSE(machineShown());
  EXPECT_EQ(other.words(), "0 2");
}

TEST_F(OtherToolTest, BlockLeftByAKilledToolDoesNotKeepTheScreenFromTheNextStart) {
  {
    OtherTool killed;  // the only process that has the block
    ASSERT_TRUE(killed.started());
    ASSERT_EQ(killed.command("hold 2"), "ok");
    ASSERT_EQ(killed.command("ask 3"), "ok");
    killed.killHard();
  }
  action().exec(false);
  EXPECT_TRUE(machineShown());
  OtherTool other;
  ASSERT_TRUE(other.started());
  EXPECT_EQ(other.words(), "0 4");
}

// The semaphore of the block's lock, keyed by its file beside the block's own.
key_t lockKey() {
  QString file = QSharedMemory(QString::fromLatin1(CSharedInfo::kBlockName)).nativeKey();
  file.replace(QLatin1String("qipc_sharedmemory_"), QLatin1String("qipc_systemsem_"));
  return ftok(QFile::encodeName(file).constData(), 'Q');
}

TEST_F(OtherToolTest, LockOfAKilledToolIsGivenBack) {
  auto block = std::make_shared<CSharedInfo>();
  block->setMovementType(2);
  {
    OtherTool killed;
    ASSERT_TRUE(killed.started());
    ASSERT_EQ(killed.command("lock"), "ok");
    killed.killHard();
  }
  // The killed tool made the lock its own when it opened the block.
  const key_t lock = lockKey();
  ASSERT_NE(lock, -1);
  // Read on a thread of its own, so that a lock never given back fails the test instead of hanging it.
  auto read = std::make_shared<std::promise<int>>();
  std::future<int> movementType = read->get_future();
  std::thread reader([read, block] { read->set_value(block->getMovementType()); });
  if (movementType.wait_for(std::chrono::milliseconds(kPatienceMs)) != std::future_status::ready) {
    reader.detach();
    FAIL() << "the lock of the killed tool was not given back";
  }
  reader.join();
  EXPECT_EQ(movementType.get(), 2);
  // Qt leaves the semaphore of a lock whose owner was killed behind, without its key file.
  block.reset();
  if (const int id = semget(lock, 0, 0); id != -1) semctl(id, 0, IPC_RMID);
}

}  // namespace
