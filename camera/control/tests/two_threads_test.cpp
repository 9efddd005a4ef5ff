// The player calls the control from two threads: pictures on its reader thread while its user-interface
// thread connects, disconnects, commands and closes. The control's state stays consistent and no camera
// is used after its driver closed it (the sanitizer build shows that).
#include <atomic>
#include <thread>

#include "control_rig.h"

namespace {

TEST(TwoThreads, PicturesWhileConnectionsChange) {
  ControlRig rig;
  CZM_ZozivoravIvuCtrl& control = rig.control();
  std::atomic<OLE_HANDLE> handle{rig.connect(2)};
  std::atomic<bool> done{false};
  std::atomic<int> pictures{0};

  std::thread reader([&] {
    while (!done) {
      const OLE_HANDLE current = handle;
      VARIANT picture = valueVariant();
      const LONG taken = control.CommandPresenter(current, PRESENTER_CMD_GET_PICTURE, &picture);
      if (taken == 0 || taken == PRESENTER_E_NOT_JPEG) {
        ++pictures;
        VARIANT size = valueVariant();
        control.CommandPresenter(current, PRESENTER_CMD_GET_PICTURE_SIZE, &size);
        control.CommandPresenter(current, PRESENTER_CMD_RELEASE_PICTURE, &picture);
      }
      control.IsConnectPresenter(current);
    }
  });

  constexpr int kRounds = 400;
  for (int round = 0; round < kRounds; ++round) {
    const OLE_HANDLE current = handle;
    control.CommandPresenter(current, PRESENTER_CMD_FOCUS_UP, nullptr);
    VARIANT mode = valueVariant(1 + round % 3);
    control.CommandPresenter(current, PRESENTER_CMD_SET_PICTURE_MODE, &mode);
    if (round % 10 == 9) {
      control.CloseDriver(2);  // deletes the camera under the reader's handle
    } else {
      control.DisconnectPresenter(current);
    }
    const LONG next = control.ConnectPresenter(2, 0);
    ASSERT_GT(next, 0) << "round " << round;
    handle = static_cast<OLE_HANDLE>(next);
    // Every few rounds the reader gets a picture through before the connections change again.
    if (round % 4 == 0) {
      const int before = pictures;
      while (pictures == before) std::this_thread::yield();
    }
  }
  done = true;
  reader.join();

  EXPECT_GE(pictures.load(), kRounds / 4);
  // Exactly the last connection is left.
  EXPECT_TRUE(control.DisconnectPresenter(handle));
  EXPECT_FALSE(control.DisconnectPresenter(handle));
  EXPECT_TRUE(control.CloseDriver(2));
}

}  // namespace
