// The player link with a player program of its own process, started the way the plug-in starts it.
#include <QFile>
#include <QFileDevice>
#include <QTextStream>

#include "doccamfixture.h"
#include "wox/exception.h"

namespace {

class PlayerProcessTest : public DocCamTest {
protected:
  void SetUp() override {
    QDir().mkpath(zamopaths::playerFolder());
    program = zamopaths::playerFolder() + "/ZamoPlayer";
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/doccamtest/fakezamoplayer", program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
  }
  QStringList arguments() const {
    QFile file(program + ".args");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(file.readAll()).split('\n');
  }

  QString program;
  boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
};

TEST_F(PlayerProcessTest, StartsThePlayerAndDrivesItUntilItCloses) {
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  // One empty argument: the player opens the camera at start.
  EXPECT_EQ(arguments(), QStringList({"1", "", ""}));
  ASSERT_EQ(proxy->open("@Zamo"), 0);
  EXPECT_EQ(proxy->storedState(), 4);
  pumpUntil([&] { return proxy->storedState() == 4; });
  EXPECT_EQ(proxy->pause(), 0);
  pumpUntil([&] { return proxy->storedState() == 3; });
  EXPECT_EQ(proxy->getState(), 3);

  EXPECT_EQ(proxy->closePlayer(), 0);
  EXPECT_FALSE(proxy->hasReceiver());
  // The program ends: its receiver goes and requests fail.
  pumpUntil([&] { return proxy->getState() == 0; });
}

TEST_F(PlayerProcessTest, ARunningPlayerIsNotStartedTwice) {
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  proxy->dropReceiver();
  QFile::remove(program + ".args");
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  EXPECT_FALSE(QFile::exists(program + ".args"));
  proxy->closePlayer();
}

}  // namespace
