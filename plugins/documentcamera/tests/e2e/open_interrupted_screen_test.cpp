// The camera page closed while it opens, as a user closes it (Ctrl+W, Edit's menu with the pointer)
// and by script, at several moments of the open: the host lives on, no player is left, and the page
// then opens and closes as usual.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <functional>

#include "camera_screen.h"

namespace {

using namespace camerascreen;

class OpenInterruptedScreenTest : public CameraPageLifeTest {
protected:
  // Watches the players until the page is shown again and none is left; the most that ran at once.
  int playersUntilNoneIsLeft() {
    int most = 0;
    const bool noneLeft = waitFor(
        [&] {
          const int now = runningPlayers().size();
          most = qMax(most, now);
          return now == 0;
        },
        20000);
    return noneLeft ? most : -1;
  }
};

TEST_F(OpenInterruptedScreenTest, ThePageClosedWhileItOpensLeavesTheHostAliveAndNoPlayer) {
  // Opened as the user opens it, with a click on the camera's entry of the device strip, which also
  // gives the board the keys.
  const QRect insert = board->locate("tool zamo.open");
  const QRect edit = board->locate("menu Edit");
  ASSERT_FALSE(insert.isEmpty());
  ASSERT_FALSE(edit.isEmpty());
  const auto at = [](const QRect& place) {
    return QStringList{"mousemove", QString::number(place.center().x()), QString::number(place.center().y())};
  };
  const QStringList clickInsert = at(insert) + QStringList{"click", "1"};
  const auto chooseClosePage = [&] {
    // The menu opens once the host serves the click: at once, or when the open is over.
    const QStringList item = board->runUntil("where menu Close page", QRegularExpression("^\\d")).split(' ');
    ASSERT_EQ(item.size(), 4) << item.join(' ').toStdString();
    screen->click(QRect(item[0].toInt(), item[1].toInt(), item[2].toInt(), item[3].toInt()).center());
  };
  struct Way {
    const char* what;
    std::function<void()> openAndClose;  // the close given with the open, in one go
    std::function<void()> close;
  };
  const Way ways[] = {
      {"Ctrl+W", [&] { screen->input(clickInsert + QStringList{"key", "ctrl+w"}); },
       [&] { screen->input({"key", "ctrl+w"}); }},
      {"Edit's Close page",
       [&] {
         screen->input(clickInsert + at(edit) + QStringList{"click", "1"});
         chooseClosePage();
       },
       [&] {
         screen->click(edit.center());
         chooseClosePage();
       }},
      {"script", [&] { board->send("trigger zamo.open\nclose-page"); }, [&] { board->send("close-page"); }},
  };
  // With the open itself (before the page asks anything of the player), and in the middle of the
  // player's start and open.
  for (int afterMs : {0, 1000, 3000}) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.what) + " after " + std::to_string(afterMs) + " ms");
      if (afterMs == 0) {
        way.openAndClose();
      } else {
        screen->input(clickInsert);
        QThread::msleep(static_cast<unsigned long>(afterMs));
        way.close();
      }
      ASSERT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard:") << board->errors().toStdString();
      const int players = playersUntilNoneIsLeft();
      EXPECT_GE(players, 0) << "a player was left";
      EXPECT_LE(players, 1) << "players at once";
      EXPECT_EQ(board->run("box"), "");  // nothing failed that the user should hear of
    }
  }
  screen->capture(shot("closed-while-opening"));

  // Opened again: it plays with its one player, and closed as usual the player goes.
  openCameraPage();
  EXPECT_EQ(runningPlayers().size(), 1);
  EXPECT_LT(unchangedShareOfThePage(), 0.99);
  screen->input({"key", "ctrl+w"});
  EXPECT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard:");
  EXPECT_EQ(playersUntilNoneIsLeft(), 1);
  // The menu's item was looked for until it showed: the host ends normally, not with success.
  EXPECT_GE(board->quit(), 0) << board->errors().toStdString();
}

}  // namespace
