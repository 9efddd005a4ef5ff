// The foreground functions of the windows layer on a real X server, against windows of other Qt
// programs, without and with a window manager.
#include <gtest/gtest.h>

#include <memory>

#include "winsys/errors.h"
#include "winsys/foreground.h"
#include "qtglue/x11_window_system.h"
#include "x_display.h"

namespace {

using xtest::eventually;

class X11Foreground : public testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ready()) << "no X server";
    if (GetParam() && !display_.startWindowManager()) GTEST_SKIP() << "no window manager installed";
    system_ = qtglue::openX11WindowSystem(display_.name().c_str());
    ASSERT_TRUE(system_);
    winsys::setNativeWindowSystem(system_.get());
    // The second window overlaps the first and opens above it.
    player_ = std::make_unique<xtest::WindowProgram>(display_, "player", 100, 100, 500, 400);
    other_ = std::make_unique<xtest::WindowProgram>(display_, "other", 200, 150, 500, 400);
    ASSERT_TRUE(player_->ready() && other_->ready());
    ASSERT_TRUE(eventually([this] { return above(*other_, *player_); }));
  }

  void TearDown() override { winsys::setNativeWindowSystem(nullptr); }

  bool above(const xtest::WindowProgram& a, const xtest::WindowProgram& b) {
    return display_.isAbove(a.native(), b.native());
  }

  xtest::VirtualDisplay display_;
  std::unique_ptr<winsys::NativeWindowSystem> system_;
  std::unique_ptr<xtest::WindowProgram> player_;
  std::unique_ptr<xtest::WindowProgram> other_;
};

TEST_P(X11Foreground, RaiseAndActivateChangeTheStackingOrder) {
  EXPECT_TRUE(BringWindowToTop(player_->window()));
  EXPECT_TRUE(eventually([this] { return above(*player_, *other_); }));

  EXPECT_TRUE(SetForegroundWindow(other_->window()));
  EXPECT_TRUE(eventually([this] { return above(*other_, *player_) && GetForegroundWindow() == other_->window(); }));

  EXPECT_TRUE(SetForegroundWindow(player_->window()));
  EXPECT_TRUE(eventually([this] { return above(*player_, *other_) && GetForegroundWindow() == player_->window(); }));
}

TEST_P(X11Foreground, AMinimisedWindowIsIconicAndRestoresToTheFront) {
  if (GetParam())
    player_->minimize();
  else
    display_.iconifyByHand(player_->native());
  EXPECT_TRUE(eventually([this] { return IsIconic(player_->window()) && !display_.viewable(player_->native()); }));
  EXPECT_FALSE(IsIconic(other_->window()));

  EXPECT_TRUE(OpenIcon(player_->window()));
  EXPECT_TRUE(eventually([this] {
    return display_.viewable(player_->native()) && !IsIconic(player_->window()) && above(*player_, *other_) &&
           GetForegroundWindow() == player_->window();
  }));
}

TEST_P(X11Foreground, HandlesWithoutALiveNativeWindowAreRefused) {
  const HWND gone = other_->window();
  other_.reset();  // the program ends; what it had published must not be used any more
  ASSERT_TRUE(eventually([gone] { return !IsWindow(gone); }));
  for (HWND window : {gone, hwndFromId(0x1234), static_cast<HWND>(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(SetForegroundWindow(window));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(BringWindowToTop(window));
    EXPECT_FALSE(OpenIcon(window));
  }
  // Without a native window system nothing is in front and nothing comes there.
  winsys::setNativeWindowSystem(nullptr);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(SetForegroundWindow(player_->window()));
  EXPECT_FALSE(IsIconic(player_->window()));
}

INSTANTIATE_TEST_SUITE_P(WindowManager, X11Foreground, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "None"; });

}  // namespace

namespace {

// A window covered whole by another program's is known to be covered, and uncovered once raised; under
// a compositing manager every window is drawn, so it never counts as covered.
class X11Visibility : public testing::TestWithParam<bool> {};

TEST_P(X11Visibility, AWindowKnowsWhenItIsCoveredWhole) {
  xtest::VirtualDisplay display;
  ASSERT_TRUE(display.ready());
  if (GetParam() && !display.startCompositor()) GTEST_SKIP() << "no compositing manager installed";
  auto system = qtglue::openX11WindowSystem(display.name().c_str());
  winsys::setNativeWindowSystem(system.get());
  xtest::WindowProgram player(display, "player", 100, 100, 300, 200, xtest::Reports::Covering);
  ASSERT_TRUE(player.ready());
  xtest::WindowProgram board(display, "board", 0, 0, 800, 600);
  ASSERT_TRUE(board.ready());
  if (GetParam()) {
    EXPECT_NE(player.nextReport(std::chrono::seconds(2)), "covered");
  } else {
    EXPECT_EQ(player.nextReport(), "covered");
    EXPECT_TRUE(BringWindowToTop(player.window()));
    EXPECT_EQ(player.nextReport(), "uncovered");
  }
  winsys::setNativeWindowSystem(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Compositor, X11Visibility, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Xcompmgr" : "None"; });

}  // namespace
