// Picture mode, the cached size, height and width, and the start-of-frame scan.
#include "control_rig.h"
#include "picture_scan.h"

namespace {

// Setting a mode succeeds on models 1 and 3 too, but there it is dropped: 103 still answers 0 and
// the picture request carries no resolution. On model 2 the same value comes back from 103 and
// goes out as the resolution, so mode 3 gives 3 in both places.
TEST(PictureMode, OnlyModelTwoKeepsAMode) {
  struct Case {
    WORD model;
    LONG mode;
    LONG cached;      // what 103 answers afterwards
    LONG resolution;  // what the next picture asks for (-1: not a model-2 picture)
  };
  const Case cases[] = {{1, 2, 0, -1}, {3, 3, 0, -1}, {2, 2, 2, 2}, {2, 3, 3, 3}, {2, 1, 1, 1}};
  for (const Case& c : cases) {
    // A fresh rig for each row keeps the mode of one model-2 row from passing for the mode set in
    // the next.
    ControlRig rig;
    const OLE_HANDLE handle = rig.connect(c.model);
    VARIANT mode = valueVariant(c.mode);
    EXPECT_EQ(rig.command(handle, PRESENTER_CMD_SET_PICTURE_MODE, mode), 0);
    // Starts at -7, which no row expects, so a 103 that returned 0 without writing its answer
    // would fail.
    VARIANT cached = valueVariant(-7);
    EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE_MODE, cached), 0);
    EXPECT_EQ(cached.lVal, c.cached) << "model " << c.model << ", mode " << c.mode;
    EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE), 0);
    EXPECT_EQ(rig.camera(c.model).lastResolution(), c.resolution) << "model " << c.model << ", mode " << c.mode;
  }
}

// Before a picture is taken the mode reads 0, yet the request goes out with resolution 1. Taking
// the picture also stores that 1 as the mode, so the same query answers 0 before the picture and 1
// after it.
TEST(PictureMode, FirstModelTwoPictureUsesResolutionOne) {
  ControlRig rig;
  const OLE_HANDLE handle = rig.connect(2);
  VARIANT mode = valueVariant(-7);
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE_MODE, mode), 0);
  EXPECT_EQ(mode.lVal, 0);
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE), 0);
  EXPECT_EQ(rig.camera(2).lastResolution(), 1);
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE_MODE, mode), 0);
  EXPECT_EQ(mode.lVal, 1);
}

// A size, height or width query with nothing cached takes a picture itself, keeps the values and
// releases the picture again. The second query then sends no control code, not even the state
// check.
TEST(PictureValues, TakenOnceThenCached) {
  struct Case {
    LONG cmdId;
    LONG expected;
  };
  const Case cases[] = {{PRESENTER_CMD_GET_PICTURE_SIZE, 900}, {PRESENTER_CMD_GET_PICTURE_HEIGHT, 0x1E0},
                        {PRESENTER_CMD_GET_PICTURE_WIDTH, 0x0280}};
  const std::vector<DWORD> takeAndRelease = {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE, DEVCTL_L_RELEASE_PICTURE};
  for (const Case& c : cases) {
    ControlRig rig;
    const OLE_HANDLE handle = rig.connect(1);
    fake::Camera& camera = rig.camera(1);
    // Height 480, width 640, the marker at byte 100 and 900 bytes in all. The three numbers
    // differ, so an answer taken from the wrong field shows.
    camera.script([](fake::Camera::Script& s) { s.picture = fake::picture(0x1E0, 0x280, 100, 900); });
    VARIANT value = valueVariant();
    EXPECT_EQ(rig.command(handle, c.cmdId, value), 0) << c.cmdId;
    EXPECT_EQ(value.lVal, c.expected) << c.cmdId;
    EXPECT_EQ(camera.codes(), takeAndRelease) << c.cmdId;
    // The caller of a value query gets no token it could release, so the control must have given
    // the picture back by now.
    EXPECT_EQ(camera.picturesOut(), 0u) << c.cmdId;

    // Empties the log so that the codes checked below belong to the second query alone.
    camera.clearLog();
    value = valueVariant();
    EXPECT_EQ(rig.command(handle, c.cmdId, value), 0) << c.cmdId;
    EXPECT_EQ(value.lVal, c.expected) << c.cmdId;
    EXPECT_EQ(camera.codes(), std::vector<DWORD>{}) << "answered from the cache: " << c.cmdId;
  }
}

// The answer is a 16-bit store into the variant. Values above 0x7FFF are used because a
// sign-extended or 32-bit store would change more than the low two bytes.
TEST(PictureValues, HeightAndWidthAreSixteenBit) {
  ControlRig rig;
  const OLE_HANDLE handle = rig.connect(3);
  rig.camera(3).script([](fake::Camera::Script& s) { s.picture = fake::picture(0xFFEE, 0x8001); });
  VARIANT height = valueVariant();
  // Of this pattern the low 16 bits, 0x7788, may change: they become 0xFFEE and the upper 48 bits
  // stay. A sign-extended 32-bit store would leave 0xFFFFFFEE in the low half.
  height.ullVal = 0x1122334455667788ull;
  ASSERT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE_HEIGHT, height), 0);
  EXPECT_EQ(height.ullVal, 0x112233445566FFEEull);
  VARIANT width = valueVariant();
  ASSERT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE_WIDTH, width), 0);
  EXPECT_EQ(width.uiVal, 0x8001);
}

// On failure the caller's variant keeps its old value, here -7, and the codes show how far the
// query got. Without a picture there is nothing to release; once one was taken it is released even
// if it turns out to be no JPEG; an unplugged camera is noticed at the state check, before a
// picture is requested.
TEST(PictureValues, FailuresOfTheTakenPicture) {
  struct Case {
    const char* name;
    std::function<void(fake::Camera::Script&)> script;
    LONG expected;
    std::vector<DWORD> codes;
  };
  const Case cases[] = {
      {"empty picture", [](fake::Camera::Script& s) { s.pictureError = DEVERR_NO_PICTURE; }, PRESENTER_E_NO_PICTURE,
       {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE}},
      {"no JPEG: released, then refused", [](fake::Camera::Script& s) { s.picture[0] = 0; }, PRESENTER_E_NOT_JPEG,
       {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE, DEVCTL_L_RELEASE_PICTURE}},
      {"release refused", [](fake::Camera::Script& s) { s.releaseResult = -5; }, PRESENTER_E_FAILED,
       {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE, DEVCTL_L_RELEASE_PICTURE}},
      {"unplugged", [](fake::Camera::Script& s) { s.state = 0; }, PRESENTER_E_NOT_CONNECTED, {DEVCTL_GET_STATE}},
  };
  for (const Case& c : cases) {
    ControlRig rig;
    const OLE_HANDLE handle = rig.connect(4);
    rig.camera(4).script(c.script);
    VARIANT value = valueVariant(-7);
    EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE_WIDTH, value), c.expected) << c.name;
    EXPECT_EQ(value.lVal, -7) << c.name;
    EXPECT_EQ(rig.camera(4).codes(), c.codes) << c.name;
  }
}

// The cache belongs to the control, not to a handle or camera. After camera 1 (700 bytes) and then
// camera 2 (800 bytes, height 300), a query through camera 1's handle answers 800 and 300.
TEST(PictureValues, CacheDescribesTheLastPicture) {
  ControlRig rig;
  const OLE_HANDLE one = rig.connect(1);
  const OLE_HANDLE two = rig.connect(2);
  rig.camera(1).script([](fake::Camera::Script& s) { s.picture = fake::picture(100, 200, 30, 700); });
  rig.camera(2).script([](fake::Camera::Script& s) { s.picture = fake::picture(300, 400, 30, 800); });
  auto value = [&](OLE_HANDLE handle, LONG cmdId) {
    VARIANT v = valueVariant();
    EXPECT_EQ(rig.command(handle, cmdId, v), 0);
    return v.lVal;
  };
  ASSERT_EQ(rig.command(one, PRESENTER_CMD_GET_PICTURE), 0);
  ASSERT_EQ(rig.command(two, PRESENTER_CMD_GET_PICTURE), 0);
  EXPECT_EQ(value(one, PRESENTER_CMD_GET_PICTURE_SIZE), 800) << "whichever camera took it";
  EXPECT_EQ(value(one, PRESENTER_CMD_GET_PICTURE_HEIGHT), 300);

  // A picture that is no JPEG updates the size only.
  rig.camera(1).script([](fake::Camera::Script& s) { s.picture = std::vector<BYTE>(650, 0); });
  EXPECT_EQ(rig.command(one, PRESENTER_CMD_GET_PICTURE), PRESENTER_E_NOT_JPEG);
  EXPECT_EQ(value(two, PRESENTER_CMD_GET_PICTURE_SIZE), 650);
  // Still the width of camera 2's earlier picture: the 650 zero bytes replaced the size, while
  // height and width change only when the scan succeeds.
  EXPECT_EQ(value(two, PRESENTER_CMD_GET_PICTURE_WIDTH), 400);
}

// The scan needs FF D8 at the start, looks for the marker at positions up to 767 and needs nine
// bytes from the marker on: marker 2, length 2, precision 1, height 2, width 2. In a 100-byte
// picture a marker at 91 just fits (91 + 9 = 100), one at 92 does not.
TEST(StartOfFrameScan, Boundaries) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    DWORD size;  // what the scan may read
    bool found;
    PictureGeometry geometry;
  };
  std::vector<BYTE> twoMarkers = fake::picture(10, 20, 40);
  const std::vector<BYTE> second = fake::picture(30, 40, 60);
  // Copies the nine bytes from marker to width, which gives the picture a second marker at 60
  // behind the one at 40. The scan must answer 10 by 20 from the first, not 30 by 40.
  std::copy(second.begin() + 60, second.begin() + 69, twoMarkers.begin() + 60);
  std::vector<BYTE> noStart = fake::picture(10, 20);
  noStart[0] = 0xFE;
  const Case cases[] = {
      {"marker right after the start", fake::picture(480, 640, 2), 600, true, {480, 640}},
      {"marker at position 767", fake::picture(1, 2, 767, 800), 800, true, {1, 2}},
      {"marker at position 768", fake::picture(1, 2, 768, 800), 800, false, {}},
      {"first of two markers", twoMarkers, 600, true, {10, 20}},
      {"fields end on the last byte", fake::picture(7, 9, 91, 100), 100, true, {7, 9}},
      {"fields one byte past the end", fake::picture(7, 9, 92, 100), 100, false, {}},
      {"picture shorter than its buffer", fake::picture(7, 9, 92, 200), 100, false, {}},
      {"no FF D8 at the start", noStart, 600, false, {}},
      {"only FF D8", {0xFF, 0xD8}, 2, false, {}},
      {"one byte", {0xFF}, 1, false, {}},
      {"nothing", {}, 0, false, {}},
  };
  for (const Case& c : cases) {
    // Values that no row expects: a scan that finds nothing must leave the caller's geometry as it
    // was.
    PictureGeometry geometry{0xAAAA, 0xBBBB};
    // The bytes sit at the end of their own allocation, so a read past size shows in the sanitizer build.
    std::vector<BYTE> exact(c.bytes.begin(), c.bytes.begin() + c.size);
    // In the empty row data() may be null, so a size of 0 has to be enough for the scan to refuse
    // without reading.
    EXPECT_EQ(scanStartOfFrame(exact.data(), c.size, geometry), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(geometry.height, c.geometry.height) << c.name;
      EXPECT_EQ(geometry.width, c.geometry.width) << c.name;
    } else {
      EXPECT_EQ(geometry.height, 0xAAAA) << c.name;
    }
  }
}

TEST(StartOfFrameScan, ReadsNoFurtherThanThePicture) {
  // The camera reports a picture larger than the bytes it holds: the scan stops at the real end.
  ControlRig rig;
  const OLE_HANDLE handle = rig.connect(1);
  rig.camera(1).script([](fake::Camera::Script& s) {
    s.picture = std::vector<BYTE>{0xFF, 0xD8, 0xFF};
    s.reportedSize = 600;
  });
  VARIANT picture = valueVariant();
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE, picture), PRESENTER_E_NOT_JPEG);
  // The refused picture was still handed out, so its token is in the variant and the caller has to
  // release it. This differs from the value queries, which release for themselves.
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_RELEASE_PICTURE, picture), 0);
  VARIANT size = valueVariant();
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE_SIZE, size), 0);
  EXPECT_EQ(size.lVal, 600) << "the size is the camera's word";
}

}  // namespace
