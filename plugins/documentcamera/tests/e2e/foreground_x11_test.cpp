// The page's way to the front, on a real X server: the window of one program comes in front of
// another program's, with and without a window manager.
#include <gtest/gtest.h>

#include "foreground.h"
#include "qtglue/x11_window_system.h"
#include "winsys/foreground.h"
#include "x_display.h"

namespace {

class BringToFront : public testing::TestWithParam<bool> {};

TEST_P(BringToFront, ThePlayerComesInFrontOfAnotherProgram) {
  xtest::VirtualDisplay display;
  ASSERT_TRUE(display.ready());
  if (GetParam() && !display.startWindowManager()) GTEST_SKIP() << "no window manager installed";
  auto system = qtglue::openX11WindowSystem(display.name().c_str());
  ASSERT_TRUE(system);
  winsys::setNativeWindowSystem(system.get());
  xtest::WindowProgram player(display, "player", 0, 0, 800, 600);
  xtest::WindowProgram other(display, "other", 100, 100, 600, 400);
  ASSERT_TRUE(player.ready() && other.ready());
  // The other program is in front once it is above the player and, where a window manager runs, also
  // its active window: the manager stacks a new window before it names it active, and a player that
  // is still named active counts as in front already (it is not brought there again).
  ASSERT_TRUE(xtest::eventually([&] {
    return display.isAbove(other.native(), player.native()) && (!GetParam() || GetForegroundWindow() == other.window());
  }));

  DWORD timeoutBefore = 0;
  foregroundWindowSystem().systemParametersInfo(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeoutBefore, 0);
  bringWindowToFront(player.window());
  EXPECT_TRUE(xtest::eventually([&] {
    return display.isAbove(player.native(), other.native()) && GetForegroundWindow() == player.window();
  }));
  DWORD timeoutAfter = 0;
  foregroundWindowSystem().systemParametersInfo(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeoutAfter, 0);
  EXPECT_EQ(timeoutAfter, timeoutBefore);
  winsys::setNativeWindowSystem(nullptr);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, BringToFront, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "None"; });

}  // namespace
