// The board in Japanese as its user meets it: the real host with every plug-in that comes with it
// shows each menu, entry, tool and topic row in Japanese once the language is switched, and all in
// English again once it is switched back.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include "host_session.h"

namespace {

// Texts that read the same in both languages: product names, and each language's own name in
// the language menu.
const QStringList kSameInBoth = {"Dravelin QM-R5", "Reverurerodori", "English", QString::fromUtf8("日本語")};

// The texts that the window shows after a "texts" query, each "<place>:<text>".
QStringList texts(const QString& answer) { return answer.split('\t').mid(1); }

QString textOf(const QString& shown) { return shown.section(':', 1); }

class JapaneseInterfaceTest : public ::testing::Test {
protected:
  // Runs the host with every built plug-in; answers the lines it printed.
  QStringList run(const QString& script) {
    const QString folder = QString::fromLocal8Bit(qgetenv("ZAMO_TEST_DIR"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    session.start(folder, script, env);
    if (!session.host.waitForFinished(120000)) return {};
    session.output += QString::fromUtf8(session.host.readAllStandardOutput());
    return session.output.split('\n');
  }
  void SetUp() override {
    const QString folder = QString::fromLocal8Bit(qgetenv("ZAMO_TEST_DIR"));
    ASSERT_TRUE(hoste2e::copyFolder(hoste2e::builtPath("ZAMO_BIN_DIR", "../plugins"), folder + "/plugins"));
  }
  hoste2e::HostSession session;
};

TEST_F(JapaneseInterfaceTest, EveryMenuToolAndTopicTextIsJapaneseAndEnglishAgainAfterwards) {
  const QString ink = QString::fromLocal8Bit(qgetenv("ZAMO_TEST_DIR")) + "/ink.txt";
  ASSERT_EQ(hoste2e::writeInk({{{100, 100}, {140, 130}, {180, 100}}}, ink), 1);
  // The conversion asked for with no ink tells so; then one step on the page, so that Edit's undo
  // entry names it; then the language back and forth.
  const QStringList lines =
      run(QString("language ja; recognize; box; dialog accept; ink %1; texts; language en; texts; language ja; texts; "
                  "language en; texts; quit")
              .arg(ink));
  QList<QStringList> walks;
  for (const QString& line : lines) {
    if (line.startsWith("texts\t")) walks << texts(line);
  }
  ASSERT_EQ(walks.size(), 4) << lines.join('\n').toStdString();
  const QStringList& japanese = walks[0];
  const QStringList& english = walks[1];
  EXPECT_EQ(walks[2], japanese) << "not all Japanese again";
  EXPECT_EQ(walks[3], english) << "not all English again";
  ASSERT_EQ(japanese.size(), english.size());
  ASSERT_GE(english.size(), 40) << "a menu, strip or plug-in missing";
  EXPECT_TRUE(lines.contains(QString::fromUtf8("box 手書き文字認識: 認識するインクを選択するか、手書きペンで書いてください。")))
      << lines.join('\n').toStdString();

  const QRegularExpression latin("[A-Za-z]");
  for (int i = 0; i < english.size(); ++i) {
    const QString text = textOf(japanese[i]);
    if (kSameInBoth.contains(text)) continue;
    EXPECT_NE(text, textOf(english[i])) << "left in English: " << english[i].toStdString();
    EXPECT_FALSE(text.contains(latin)) << japanese[i].toStdString();
  }
  for (const char* shown : {"entry:Undo Handwriting", "tool:Pen", "tool:Recognize Handwriting", "topic:Whiteboard",
                            "entry:Desktop", "menu:slotdigits", "entry:About", "entry:Settings", "entry:Help"}) {
    EXPECT_TRUE(english.contains(shown)) << shown;
  }
  for (const char* shown : {"entry:手書きを元に戻す", "tool:ペン", "tool:手書き文字認識", "topic:ホワイトボード",
                            "entry:デスクトップ", "menu:乱数", "entry:バージョン情報", "entry:設定", "entry:ヘルプ"}) {
    EXPECT_TRUE(japanese.contains(QString::fromUtf8(shown))) << shown;
  }
}

}  // namespace
