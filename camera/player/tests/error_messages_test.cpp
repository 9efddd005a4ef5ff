/*
 * Checks how a result code becomes a message and how that message reaches the screen. Two tables
 * drive the conversions, from code to message id and from code, id and text to the final wording.
 * The remaining tests install a message box sink for their scope, so the requests land in a list
 * instead of opening boxes. ErrorList is shared by the whole process and holds a text only while
 * its box is open, which the nesting sink checks from inside show.
 */
#include <gtest/gtest.h>

#include "error_messages.h"
#include "player_strings.h"
#include "winsys/message_box.h"
#include "wox/guiutil.h"

using namespace memo;

namespace {

// The code is unsigned so that values such as 0x80040154 fit without narrowing; the test casts it
// to HRESULT at the call.
struct MessageCase {
  unsigned result;
  int device;
  int file;
};

TEST(ErrorMessages, ResultsMapToDeviceAndFileMessages) {
  for (const MessageCase& c : {MessageCase{0x80040154u, 512, 512}, MessageCase{0x8007007Eu, 512, 512},
                               MessageCase{0x80040200u, 508, 509}, MessageCase{0x80040201u, 508, 509},
                               MessageCase{0x80040255u, 508, 509}, MessageCase{0x80040265u, 508, 509},
                               MessageCase{0xE8020006u, 511, 511}, MessageCase{0x80004005u, 505, 509},
                               MessageCase{0xFFFFFFFFu, 505, 509}, MessageCase{0u, 505, 509}}) {
    // No row expects 0, so an id left unwritten fails. The flag picks the column: 0x80040200 gives
    // 508 for a device and 509 for a file.
    int device = 0, file = 0;
    hresultToMessageId(false, static_cast<HRESULT>(c.result), &device);
    hresultToMessageId(true, static_cast<HRESULT>(c.result), &file);
    EXPECT_EQ(device, c.device) << std::hex << c.result;
    EXPECT_EQ(file, c.file) << std::hex << c.result;
  }
}

// An id of -1 means no id, and a null or empty text counts as no text.
struct FormatCase {
  unsigned result;
  int id;
  const char* text;
  std::string expected;
};

TEST(ErrorMessages, FormatChoosesTextThenIdThenStartUpTableAndAppendsTheResult) {
  registerPlayerStrings();
  const std::string vd001 = "処理に失敗しました。(VD001)";
  const std::string vd002 = "起動できませんでした。(VD002)";
  const std::string vd005 =
      "外部映像機器の初期化に失敗しました。\n外部映像機器をPCに未接続の場合は、接続してから操作を行ってください。(VD005)";
  const std::string vd013 = "ビデオからの画像の生成に失敗しました。\nビデオ再生の開始を待って再試行してください。(VD013)";
  // With neither text nor id the code picks the message: 0x80040275 gives VD005, while 0x12345678
  // gets the general VD001. The codes 0 and 0xFFFFFFFF add no suffix.
  for (const FormatCase& c : {
           FormatCase{0xE8020001u, -1, "abc", "abc-(e8020001)"},
           FormatCase{0xE8020001u, 507, nullptr, vd002 + "-(e8020001)"},
           FormatCase{0xE8020001u, -1, "", vd002 + "-(e8020001)"},
           FormatCase{0x80004005u, -1, nullptr, vd001 + "-(80004005)"},
           FormatCase{0x80040275u, -1, nullptr, vd005 + "-(80040275)"},
           FormatCase{0xE8020008u, -1, nullptr, vd013 + "-(e8020008)"},
           FormatCase{0x12345678u, -1, nullptr, vd001 + "-(12345678)"},
           FormatCase{0u, 505, nullptr, vd005},
           FormatCase{0xFFFFFFFFu, -1, "plain", "plain"},
       }) {
    // The old content shows that the result replaces the string rather than being appended to it.
    std::string out = "old";
    formatResultMessage(out, static_cast<HRESULT>(c.result), c.id, c.text);
    EXPECT_EQ(out, c.expected) << std::hex << c.result << " id " << std::dec << c.id;
  }
}

// Keeps every box; the first one reports its own text again, and another text, while it is open.
struct NestingSink : winsys::MessageBoxSink {
  std::vector<winsys::MessageBoxRequest> shown;
  int show(const winsys::MessageBoxRequest& request) override {
    shown.push_back(request);
    // Only the first box nests; "other" enters show again with two boxes kept and returns at once.
    // Without this test the calls would recurse. The repeated text has a different caption and
    // still adds no box, so the text alone decides.
    if (shown.size() == 1) {
      EXPECT_TRUE(ErrorList::instance().contains(request.text));
      showMessageOnce(nullptr, request.text.c_str(), "again", 0);
      showMessageOnce(nullptr, "other", nullptr, wox::MB_ICONERROR);
    }
    return IDOK;
  }
};

TEST(ErrorMessages, ATextOnScreenIsNotShownAgain) {
  // The sink is declared before the scope, so it outlives its installation.
  NestingSink sink;
  winsys::ScopedMessageBoxSink scope(sink);
  // The result is 0 although the sink answers IDOK, which is 1.
  EXPECT_EQ(showMessageOnce(nullptr, "same", "caption", -1), 0);
  // Three calls, the outer one and two nested, leave two boxes.
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_EQ(sink.shown[0].text, "same");
  EXPECT_EQ(sink.shown[0].caption, "caption");
  EXPECT_EQ(sink.shown[0].type, MB_OK);  // the library's plain box for type -1
  EXPECT_EQ(sink.shown[1].text, "other");
  EXPECT_EQ(sink.shown[1].type, MB_ICONERROR);
  EXPECT_FALSE(ErrorList::instance().contains("same"));
  // Closed again: the text may be shown once more.
  showMessageOnce(nullptr, "same", nullptr, 0);
  // The list already holds two boxes, so this third one doesn't nest.
  EXPECT_EQ(sink.shown.size(), 3u);
}

TEST(ErrorMessages, StartUpFailureShowsTheTextWithTheStartUpCode) {
  winsys::RecordingMessageBoxSink boxes;
  winsys::ScopedMessageBoxSink scope(boxes);
  showMessageText(nullptr, nullptr, -1, kStartUpFailed, -1, "abc");
  showMessageText(nullptr, nullptr, -1, kStartUpFailed, IDS_START_FAILED, nullptr);
  showMessageById(nullptr, IDS_MAIN_TITLE, 0, static_cast<HRESULT>(0x80004005u), -1);
  const auto shown = boxes.boxes();
  // The three calls take their wording from the given text, from the id, and from the result code
  // alone.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "abc-(e8020001)");
  EXPECT_EQ(shown[0].type, MB_OK);
  EXPECT_EQ(shown[0].caption, "");
  EXPECT_EQ(shown[1].text, "起動できませんでした。(VD002)-(e8020001)");
  EXPECT_EQ(shown[2].text, "処理に失敗しました。(VD001)-(80004005)");
  EXPECT_EQ(shown[2].caption, "Dravelin Software");
}

}  // namespace
