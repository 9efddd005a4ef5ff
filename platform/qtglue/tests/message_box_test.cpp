/*
 * Checks both ways a message box can be answered: MessageBoxA through the installed Qt sink, where
 * a timer presses a button in the modal box, and the sink called directly without a QApplication,
 * where caption and text go to stderr and the answer is IDOK.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "qtglue/message_box.h"

TEST(QtMessageBox, ShowsAModalBoxAndAnswersTheButtonPressed) {
  int argc = 1;
  char name[8] = "test";
  char* argv[2] = {name, nullptr};
  QApplication app(argc, argv);
  qtglue::installQtMessageBoxSink();
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Queued beforehand because MessageBoxA blocks until the box is answered; the timer fires inside
  // the box's own event loop.
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Really?", "ERROR", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(title, "ERROR");
  EXPECT_EQ(text, "Really?");
  EXPECT_EQ(icon, QMessageBox::Question);
  winsys::setMessageBoxSink(nullptr);
}

TEST(QtMessageBox, WithoutAGuiApplicationGoesToStderr) {
  qtglue::QtMessageBoxSink sink;
  testing::internal::CaptureStderr();
  EXPECT_EQ(sink.show({nullptr, "text", "caption", MB_OK}), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
}
