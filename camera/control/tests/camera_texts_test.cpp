// Model name and firmware versions: the texts copied to the caller, the version sequence, and texts a
// camera sends without terminator or with a byte count that does not fit.
#include <algorithm>
#include <array>
#include <cstring>

#include "control_rig.h"

namespace {

// A caller's text buffer of `bytes` bytes, with guard bytes behind it that nothing may touch.
class TextBuffer {
 public:
  // Everything starts as 0xA5, text area and guard alike, so a missing terminator shows up in
  // text() and a write past the end in guardIntact().
  explicit TextBuffer(std::size_t bytes) : bytes_(bytes), storage_(bytes + kGuard, kFill) {}
  VARIANT variant() { return bufferVariant(storage_.data()); }
  std::u16string text() const {
    std::u16string result;
    // The bound keeps both bytes of a unit inside the text area and never reads the guard. If no
    // zero unit turns up there, the marker text is returned and the comparison fails visibly.
    for (std::size_t i = 0; i + 1 < bytes_; i += 2) {
      char16_t unit;
      std::memcpy(&unit, storage_.data() + i, 2);
      if (unit == 0) return result;
      result += unit;
    }
    return u"<no terminator>";
  }
  bool guardIntact() const {
    return std::all_of(storage_.begin() + bytes_, storage_.end(), [](BYTE b) { return b == kFill; });
  }

 private:
  static constexpr std::size_t kGuard = 64;
  static constexpr BYTE kFill = 0xA5;
  std::size_t bytes_;
  std::vector<BYTE> storage_;
};

// Copies the characters without a terminator, which lets a test fill a field to its last unit. The
// text must not be longer than the field.
void setText(WCHAR* field, std::u16string_view text) { std::copy(text.begin(), text.end(), field); }

void scriptD3kxVersions(fake::Camera& camera) {
  camera.script([](fake::Camera::Script& s) {
    const std::u16string labels[] = {u"Camera Head", u"Camera Main", u"Camera Engine"};
    const std::u16string versions[] = {u"1.02", u"2.10", u"0.9b"};
    // Parts count from 1, the arrays from 0. Part 4 is left unscripted, and that is where the
    // sequence answers "none".
    for (int part = 1; part <= 3; ++part) {
      setText(s.versions[part].label, labels[part - 1]);
      setText(s.versions[part].version, versions[part - 1]);
    }
  });
}

// Asks for one version with a fresh buffer and checks the guard on failures too. When the command
// fails nothing is written, so the returned text is only the marker for a missing terminator.
std::u16string nextVersion(ControlRig& rig, OLE_HANDLE handle, LONG expected = 0) {
  TextBuffer buffer(kVersionTextBufferBytes);
  VARIANT parameter = buffer.variant();
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_NEXT_VERSION, parameter), expected);
  EXPECT_TRUE(buffer.guardIntact());
  return buffer.text();
}

TEST(CameraTexts, ModelName) {
  ControlRig rig;
  const OLE_HANDLE handle = rig.connect(1);
  rig.camera(1).script([](fake::Camera::Script& s) { setText(s.name.name, u"D-3k / RW-07t"); });
  TextBuffer buffer(kModelNameBufferBytes);
  VARIANT parameter = buffer.variant();
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_MODEL_NAME, parameter), 0);
  EXPECT_EQ(buffer.text(), u"D-3k / RW-07t");
  EXPECT_EQ(rig.camera(1).codes(), std::vector<DWORD>{DEVCTL_GET_MODEL_NAME}) << "no state query";

  // A negative result is a failure, whatever text the camera still holds from the script above.
  rig.camera(1).script([](fake::Camera::Script& s) { s.nameResult = int(DEVERR_READ_FAILED); });
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_MODEL_NAME, parameter), PRESENTER_E_FAILED);
}

TEST(CameraTexts, VersionSequenceOfModelTwo) {
  ControlRig rig;
  const OLE_HANDLE handle = rig.connect(2);
  scriptD3kxVersions(rig.camera(2));
  // The fourth answer ends the sequence and sets the cursor back to 1, so the fifth and sixth
  // calls repeat the first two.
  const std::u16string expected[] = {u"Camera Head 1.02", u"Camera Main 2.10", u"Camera Engine 0.9b", u"none",
                                     u"Camera Head 1.02", u"Camera Main 2.10"};
  for (const std::u16string& text : expected) EXPECT_EQ(nextVersion(rig, handle), text);
}

TEST(CameraTexts, OtherModelsAnswerNone) {
  ControlRig rig;
  for (WORD model : {1, 3, 4}) {
    const OLE_HANDLE handle = rig.connect(model);
    // Repeated calls must keep answering "none". All three models share one control and so one
    // version cursor.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nextVersion(rig, handle), u"none") << "model " << model;
  }
}

TEST(CameraTexts, FailedVersionStartsTheSequenceAgain) {
  ControlRig rig;
  const OLE_HANDLE handle = rig.connect(2);
  fake::Camera& camera = rig.camera(2);
  scriptD3kxVersions(camera);
  EXPECT_EQ(nextVersion(rig, handle), u"Camera Head 1.02");
  // The first call has moved the cursor to part 2. The failure must set it back to 1; otherwise
  // the last call would answer "Camera Main 2.10".
  camera.script([](fake::Camera::Script& s) { s.versionResult = int(DEVERR_READ_TIMEOUT); });
  nextVersion(rig, handle, PRESENTER_E_FAILED);
  camera.script([](fake::Camera::Script& s) { s.versionResult = 10; });
  EXPECT_EQ(nextVersion(rig, handle), u"Camera Head 1.02");
}

// Texts as long as their fields, without terminator, and byte counts beyond the field: the copy stays
// within the caller's buffer and is terminated.
TEST(CameraTexts, DeviceTextsAreBoundedAndTerminated) {
  // As long as the field itself, so the camera's text has no room for a terminator.
  const std::u16string full(kDeviceTextUnits, u'N');
  struct Case {
    const char* name;
    int nameResult;
    std::u16string expected;
  };
  // The result of the name query counts bytes, not characters: 8 bytes are the four letters NNNN.
  // Counts of 100 and 4000 both give as many units as the caller's buffer holds, less one for the
  // terminator.
  const Case cases[] = {
      {"count far beyond the field", 4000, full.substr(0, kModelNameBufferBytes / 2 - 1)},
      {"count of the whole field", 100, full.substr(0, kModelNameBufferBytes / 2 - 1)},
      {"count shorter than the text", 8, u"NNNN"},
      {"count of zero", 0, u""},
  };
  for (const Case& c : cases) {
    // Each case gets a control and camera of its own, so no scripted result carries over.
    ControlRig rig;
    const OLE_HANDLE handle = rig.connect(2);
    rig.camera(2).script([&](fake::Camera::Script& s) {
      setText(s.name.name, full);
      s.nameResult = c.nameResult;
    });
    TextBuffer buffer(kModelNameBufferBytes);
    VARIANT parameter = buffer.variant();
    EXPECT_EQ(rig.command(handle, PRESENTER_CMD_GET_MODEL_NAME, parameter), 0) << c.name;
    EXPECT_EQ(buffer.text(), c.expected) << c.name;
    EXPECT_TRUE(buffer.guardIntact()) << c.name;
  }

  ControlRig rig;
  const OLE_HANDLE handle = rig.connect(2);
  rig.camera(2).script([&](fake::Camera::Script& s) {
    setText(s.versions[1].label, std::u16string(kDeviceTextUnits, u'L'));
    setText(s.versions[1].version, std::u16string(kDeviceTextUnits, u'V'));
  });
  const std::u16string version = nextVersion(rig, handle);
  EXPECT_EQ(version.size(), kVersionTextBufferBytes / 2 - 1);
  // The label's 50 units and the space are kept whole, and the version is cut to 48: 50 + 1 + 48 =
  // 99 units, which with the terminator fill the buffer.
  EXPECT_EQ(version, std::u16string(50, u'L') + u" " + std::u16string(48, u'V'));
}

}  // namespace
