/*
 * Checks where message boxes go: to a recording sink while a ScopedMessageBoxSink is in force, and
 * otherwise to stderr, where no user is there to press a button. The recorder answers with the
 * button it was built with and keeps its boxes after the scope has ended.
 */
#include <gtest/gtest.h>

#include "winsys/message_box.h"
#include "winsys/utf16.h"

TEST(MessageBox, RecorderKeepsEveryBoxWhileInstalled) {
  winsys::RecordingMessageBoxSink recorder(IDNO);
  {
    winsys::ScopedMessageBoxSink scope(recorder);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "ERROR", MB_OK), IDNO);
    const std::u16string text = winsys::utf8ToUtf16("gr\xC3\xBC\xC3\x9F");
    const std::u16string caption = winsys::utf8ToUtf16("caption");
    EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION), IDNO);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "after", "ERROR", MB_OK), IDOK);  // back to stderr
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: after\n");
  const auto boxes = recorder.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "text");
  EXPECT_EQ(boxes[0].caption, "ERROR");
  // The wide text comes back as UTF-8, equal to the bytes it was converted from.
  EXPECT_EQ(boxes[1].text, "gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(boxes[1].type, MB_YESNO | MB_ICONQUESTION);
}

TEST(MessageBox, StderrSinkAnswersTheFirstButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDOK}, {MB_YESNO, IDYES}, {MB_YESNOCANCEL | MB_ICONERROR, IDYES},
               {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDABORT}};
  winsys::StderrMessageBoxSink sink;
  testing::internal::CaptureStderr();
  for (const Case& c : cases) EXPECT_EQ(sink.show({nullptr, "t", "c", c.type}), c.answer) << c.type;
  // Ends the capture begun above; the printed text does not matter here.
  testing::internal::GetCapturedStderr();
}
