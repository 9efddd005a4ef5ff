// The control-code numbers, recomputed from their encoding: direction, argument size (7 bits),
// group letter and number.
#include <gtest/gtest.h>

#include "control_codes.h"

namespace {

// Checks each control code in three ways: the fields packed again must give the expected literal,
// the constant from the header must equal that literal, and the devctl helpers must extract the
// group and number from it. The direction sits in the top bits, the size starts at bit 16, the
// group letter at bit 8 and the number at bit 0. A separate test compares codes of the L and M
// groups with each other.
struct CodeCase {
  DWORD code;
  DWORD direction;
  // The full argument size in bytes, before it is cut to 7 bits.
  DWORD size;
  char group;
  DWORD number;
  DWORD expected;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << std::hex << c.expected; }

class ControlCodeEncoding : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ControlCodeEncoding, MatchesItsFields) {
  const CodeCase& c = GetParam();
  // The mask matters for sizes above 127. DEVCTL_GET_VERSION has 202 bytes, 0xCA, of which 0x4A
  // remains, giving 0x404A4B04; the size can therefore not be recovered from such a code. The 102
  // bytes of DEVCTL_GET_MODEL_NAME fit and stay 0x66.
  const DWORD recomputed = c.direction | ((c.size & 0x7F) << 16) | (static_cast<DWORD>(c.group) << 8) | c.number;
  EXPECT_EQ(c.expected, recomputed);
  EXPECT_EQ(c.expected, c.code);
  EXPECT_EQ(c.group, devctl::codeGroup(c.code));
  EXPECT_EQ(c.number, devctl::codeNumber(c.code));
}

// These three values occupy the top three bits, clear of the size field, which ends at bit 22.
constexpr DWORD kNone = 0x20000000u;
constexpr DWORD kOut = 0x40000000u;
constexpr DWORD kIn = 0x80000000u;

INSTANTIATE_TEST_SUITE_P(
    AllCodes, ControlCodeEncoding,
    ::testing::Values(CodeCase{DEVCTL_GET_STATE, kOut, 4, 'K', 1, 0x40044B01},
                      CodeCase{DEVCTL_USB_RESET, kNone, 0, 'K', 2, 0x20004B02},
                      CodeCase{DEVCTL_GET_MODEL_NAME, kOut, 102, 'K', 3, 0x40664B03},
                      CodeCase{DEVCTL_GET_VERSION, kOut, 202, 'K', 4, 0x404A4B04},
                      CodeCase{DEVCTL_GET_DRIVER_VERSION, kOut, 12, 'K', 5, 0x400C4B05},
                      CodeCase{DEVCTL_L_GET_PICTURE, kOut, 8, 'L', 1, 0x40084C01},
                      CodeCase{DEVCTL_L_RELEASE_PICTURE, kIn, 8, 'L', 2, 0x80084C02},
                      CodeCase{DEVCTL_L_ZOOM_WIDE, kNone, 0, 'L', 3, 0x20004C03},
                      CodeCase{DEVCTL_L_ZOOM_TELE, kNone, 0, 'L', 4, 0x20004C04},
                      CodeCase{DEVCTL_L_ZOOM_STOP, kNone, 0, 'L', 5, 0x20004C05},
                      CodeCase{DEVCTL_L_IRIS_OPEN, kNone, 0, 'L', 6, 0x20004C06},
                      CodeCase{DEVCTL_L_IRIS_CLOSE, kNone, 0, 'L', 7, 0x20004C07},
                      CodeCase{DEVCTL_L_IRIS_NORMAL, kNone, 0, 'L', 8, 0x20004C08},
                      CodeCase{DEVCTL_L_IRIS_STOP, kNone, 0, 'L', 9, 0x20004C09},
                      CodeCase{DEVCTL_L_FOCUS_DOWN, kNone, 0, 'L', 10, 0x20004C0A},
                      CodeCase{DEVCTL_L_FOCUS_UP, kNone, 0, 'L', 11, 0x20004C0B},
                      CodeCase{DEVCTL_L_FOCUS_STOP, kNone, 0, 'L', 12, 0x20004C0C},
                      CodeCase{DEVCTL_L_AUTO_FOCUS, kNone, 0, 'L', 13, 0x20004C0D},
                      CodeCase{DEVCTL_M_GET_PICTURE, kOut, 12, 'M', 1, 0x400C4D01},
                      CodeCase{DEVCTL_M_RELEASE_PICTURE, kIn, 12, 'M', 2, 0x800C4D02},
                      CodeCase{DEVCTL_M_ZOOM_WIDE, kNone, 0, 'M', 4, 0x20004D04},
                      CodeCase{DEVCTL_M_ZOOM_TELE, kNone, 0, 'M', 5, 0x20004D05},
                      CodeCase{DEVCTL_M_ZOOM_STOP, kNone, 0, 'M', 6, 0x20004D06},
                      CodeCase{DEVCTL_M_IRIS_OPEN, kNone, 0, 'M', 7, 0x20004D07},
                      CodeCase{DEVCTL_M_IRIS_CLOSE, kNone, 0, 'M', 8, 0x20004D08},
                      CodeCase{DEVCTL_M_IRIS_NORMAL, kNone, 0, 'M', 9, 0x20004D09},
                      CodeCase{DEVCTL_M_IRIS_STOP, kNone, 0, 'M', 10, 0x20004D0A},
                      CodeCase{DEVCTL_M_FOCUS_DOWN, kNone, 0, 'M', 11, 0x20004D0B},
                      CodeCase{DEVCTL_M_FOCUS_UP, kNone, 0, 'M', 12, 0x20004D0C},
                      CodeCase{DEVCTL_M_FOCUS_STOP, kNone, 0, 'M', 13, 0x20004D0D},
                      CodeCase{DEVCTL_M_AUTO_FOCUS, kNone, 0, 'M', 14, 0x20004D0E}));

// 0x100 moves the group letter from 'L' to 'M' and 1 raises the number, as in 0x20004C03 + 0x101 =
// 0x20004D04. The rule holds for the zoom, iris, focus and auto focus codes; the picture codes
// have the same numbers in both groups and differ in size, so they cannot be added to the pairs.
TEST(ControlCodeEncoding, CameraCodesOfModel2AreThoseOfTheOtherModelsPlus0x101) {
  const DWORD pairs[][2] = {{DEVCTL_L_ZOOM_WIDE, DEVCTL_M_ZOOM_WIDE}, {DEVCTL_L_IRIS_STOP, DEVCTL_M_IRIS_STOP},
                            {DEVCTL_L_FOCUS_UP, DEVCTL_M_FOCUS_UP}, {DEVCTL_L_AUTO_FOCUS, DEVCTL_M_AUTO_FOCUS}};
  for (const auto& pair : pairs) EXPECT_EQ(pair[0] + 0x101, pair[1]);
}

}  // namespace
