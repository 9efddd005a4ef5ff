/*
 * Runs a device watcher on a temporary folder tree and checks the device-change messages that
 * reach a real window. The fixture creates the Qt application first and then the window, whose
 * procedure records each WM_DEVICECHANGE in a list shared with the test. Creating and removing
 * folders drives the watcher, and nothing is recorded unless the test serves both Qt events and
 * window messages while it waits.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>

#include "device_watcher.h"
#include "memo_logic.h"

using namespace memo;

namespace {

// Lives outside the fixture because the window procedure is a plain function without access to it;
// SetUp empties it.
std::vector<WPARAM> changes;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE) changes.push_back(wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

class DeviceWatcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "player_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QCoreApplication>(argc, argv);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = "DeviceWatcherTestWindow";
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, "DeviceWatcherTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    changes.clear();
  }
  void TearDown() override {
    DestroyWindow(window_);
    application_.reset();
  }

  // Serves Qt events and window messages until count changes were announced (false after timeoutMs).
  static bool changesArrive(std::size_t count, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (changes.size() < count && std::chrono::steady_clock::now() < deadline) {
      // Each pass gives Qt at most 20 ms, so the window's queue and the deadline get their turn.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    return changes.size() >= count;
  }

  HWND window_ = nullptr;

private:
  std::unique_ptr<QCoreApplication> application_;
};

TEST_F(DeviceWatcherTest, DevicesComingAndGoingAreAnnouncedOncePerBurst) {
  QTemporaryDir folder;
  const QString root = folder.filePath("devices");
  // Declared after the folder, so it is destroyed before the folder is deleted, and before
  // TearDown destroys its window.
  DeviceWatcher watcher(window_, root);
  // The root appears only with the first device: its class and instance folders and sockets at once.
  ASSERT_TRUE(QDir().mkpath(root + "/{class}/dev0001"));
  ASSERT_TRUE(changesArrive(1));
  EXPECT_EQ(changes, (std::vector<WPARAM>{DBT_DEVNODES_CHANGED}));
  changesArrive(2, 500);  // nothing more for that burst
  EXPECT_EQ(changes.size(), 1u);

  ASSERT_TRUE(QDir(root + "/{class}/dev0001").removeRecursively());
  // The list is not cleared between steps, so the counts add up: 1 for the first arrival, 2 with
  // the removal, 3 with the second arrival.
  ASSERT_TRUE(changesArrive(2));
  ASSERT_TRUE(QDir().mkpath(root + "/{class}/dev0002"));
  ASSERT_TRUE(changesArrive(3));
}

}  // namespace
