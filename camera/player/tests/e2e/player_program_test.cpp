// The real player program driven by a client that speaks the player protocol.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "../wire.h"
#include "player_process.h"
#include "test_env.h"
#include "wox/interproc_messages.h"

using namespace memo;
using namespace playertest;

namespace {

// Each test gets its own QCoreApplication. The players and clients are locals of the test bodies,
// so they are created after SetUp and gone before TearDown ends the application.
class PlayerProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    // These are static because QCoreApplication keeps a reference to argc and the argv pointer for
    // as long as it lives.
    static int argc = 1;
    static char name[] = "player_e2e_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { application_.reset(); }

private:
  std::unique_ptr<QCoreApplication> application_;
};

TEST_F(PlayerProgramTest, ServesAClientWithoutACamera) {
  PlayerProcess player({"/window"});
  PlayerClient client;
  ASSERT_TRUE(client.waitUntilServing());

  EXPECT_EQ(client.request(connectMessage(client.receiverPart())), bytes({0, 0, 0, 0}));
  EXPECT_EQ(client.request(queryMessage(QUERY_STATE)), bytes({1, 0, 0, 0, 0, 0, 0, 0}));
  // A text reply is a little-endian 32-bit length, the characters without a terminator, then a
  // 32-bit zero: 4 + 5 + 4 = 13 bytes for "@Zamo".
  EXPECT_EQ(client.request(queryMessage(QUERY_SOURCE_NAME)), bytes({5, 0, 0, 0, '@', 'Z', 'a', 'm', 'o', 0, 0, 0, 0}));
  const std::vector<char> window = client.request(queryMessage(QUERY_MAIN_WINDOW));
  // The size must hold before int32At reads at offsets 0 and 4. The first value differs from run
  // to run, so it is only tested for not being zero.
  ASSERT_EQ(window.size(), 8u);
  EXPECT_NE(int32At(window, 0), 0);
  EXPECT_EQ(int32At(window, 4), 0);

  // No camera is plugged in: the open fails with the numbered message.
  const ActionReply opened = readActionReply(client.request(actionMessage(ACTION_OPEN_SOURCE, "@Zamo")));
  ASSERT_TRUE(opened.valid);
  EXPECT_EQ(static_cast<unsigned>(opened.result), 0x80004005u);
  EXPECT_EQ(opened.text,
            "外部映像機器の初期化に失敗しました。\n外部映像機器をPCに未接続の場合は、接続してから操作を行ってください。(VD005)");

  QTemporaryDir folder;
  // The folder is new and empty, so a file found at this path could only come from the failed
  // save.
  const std::string path = folder.filePath("none.png").toStdString();
  EXPECT_EQ(static_cast<unsigned>(readActionReply(client.request(actionMessage(ACTION_SAVE_IMAGE, path))).result),
            0x80004005u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));

  // The close action is still answered in full before the process ends; the exit is awaited
  // separately. Afterwards no one answers, and PlayerClient::request turns the failed send into an
  // empty vector.
  EXPECT_EQ(client.request(actionMessage(ACTION_CLOSE_PLAYER)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(player.waitForExit(), 0);
  EXPECT_TRUE(client.request(queryMessage(QUERY_STATE)).empty());
}

TEST_F(PlayerProgramTest, BadRequestsGetEmptyRepliesAndThePlayerGoesOn) {
  PlayerProcess player({});
  PlayerClient client;
  ASSERT_TRUE(client.waitUntilServing());
  // The rows include {1, 9}, which stops inside the two-byte action number, a text length of
  // 0x7FFFFFFF with 5 bytes behind it, and a name length of 64 with 9 bytes behind it.
  const std::vector<std::vector<char>> bad = {
      {},
      bytes({2, 0, 16}),
      bytes({9}),
      bytes({1, 9}),
      Wire().u8(1).i16(ACTION_OPEN_SOURCE).i32(0x7FFFFFFF).raw("@Zamo", 5),
      Wire().u8(0).i32(64).raw("AUTONAME1", 9),
      connectMessage("not.valid"),
      Wire().u8(3).u8(18).i32(1),
  };
  // An empty vector also stands for a failed send, so this loop alone would pass with a dead
  // player. The state query after it proves that the player still answers.
  for (const std::vector<char>& request : bad) EXPECT_TRUE(client.request(request).empty()) << request.size();
  EXPECT_EQ(client.request(queryMessage(QUERY_STATE)), bytes({1, 0, 0, 0, 0, 0, 0, 0}));
  client.request(actionMessage(ACTION_CLOSE_PLAYER));
  EXPECT_EQ(player.waitForExit(), 0);
}

// The callback is a plain function pointer and can't capture a local, so the flag lives at
// namespace scope.
bool forgedMessageAnswered = false;
void noteForgedAnswer(HWND, UINT, ULONG_PTR, LRESULT) { forgedMessageAnswered = true; }

TEST_F(PlayerProgramTest, ReceiverErrorIsAQtBoxThatWaitsForTheUser) {
  PlayerProcess player({});
  PlayerClient client;
  ASSERT_TRUE(client.waitUntilServing());
  // The client's sender is private, so a second one finds the player's window; refresh must
  // succeed before getWindow is used.
  wox::InterProcMsgSender probe(kPlayerProcessName, kPlayerReceiverName, 16);
  ASSERT_TRUE(probe.refresh());
  // A one-way message claiming a section too small for any count: the receiver refuses it with its
  // error box.
  ASSERT_TRUE(SendMessageCallbackA(probe.getWindow(), wox::WM_INTERPROC_DATA, 2, GetCurrentThreadId(),
                                   noteForgedAnswer, 0));
  // The player goes on serving requests while the box is open, but the refused message is answered
  // only when the user closes it; a box written to standard error would have answered it first.
  EXPECT_EQ(client.request(queryMessage(QUERY_STATE)), bytes({1, 0, 0, 0, 0, 0, 0, 0}));
  // No close action follows: the box is still open, and the PlayerProcess destructor kills the
  // program.
  EXPECT_FALSE(forgedMessageAnswered);
}

TEST_F(PlayerProgramTest, SecondPlayerExitsAtOnceAndTheFirstKeepsServing) {
  PlayerProcess first({""});
  PlayerClient client;
  // The first player must be serving before the second starts, or either of them could become the
  // one that stays.
  ASSERT_TRUE(client.waitUntilServing());
  const std::vector<char> window = client.request(queryMessage(QUERY_MAIN_WINDOW));

  PlayerProcess second({""});
  EXPECT_EQ(second.waitForExit(), 0);
  // The same window value as before shows that the first player answers, not a replacement.
  EXPECT_EQ(client.request(queryMessage(QUERY_MAIN_WINDOW)), window);
  client.request(actionMessage(ACTION_CLOSE_PLAYER));
  EXPECT_EQ(first.waitForExit(), 0);
}

TEST_F(PlayerProgramTest, CommandsThatEndTheProgram) {
  for (const QStringList& arguments : {QStringList{"/RegServer"}, QStringList{"-unregserver"}, QStringList{"/dde"}}) {
    PlayerProcess player(arguments);
    // waitForExit gives -1 on a timeout and -2 on a crash, so 0 rules out both.
    EXPECT_EQ(player.waitForExit(), 0) << arguments.join(' ').toStdString();
    PlayerClient client;
    EXPECT_TRUE(client.request(queryMessage(QUERY_STATE)).empty());
  }
}

}  // namespace
