// Japanese and Chinese on the board: every character of the Japanese user interface (the window's
// menus and strips, the plug-ins' translations) and every candidate that the Japanese and Chinese
// recognizers can offer is drawn with a real glyph in the font that shows it, not as the empty box
// of a font that lacks it.
#include <gtest/gtest.h>
#include <zinnia.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <QToolBar>
#include <QXmlStreamReader>
#include <memory>

#include "../../app/mainwindow.h"
#include "velliqor/candidatepopup.h"
#include "velliqor/testkit.h"
#include "zinnia_models.h"

namespace {

// One drawn glyph for the character, the system's fallback fonts included; glyph 0 is the box.
bool drawn(const QString& character, const QFont& font) {
  QTextLayout layout(character, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  bool any = false;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 glyph : run.glyphIndexes()) {
      if (glyph == 0) return false;
      any = true;
    }
  }
  return any;
}

// The distinct visible characters of the texts that the font draws as boxes.
QString boxes(const QStringList& texts, const QFont& font) {
  QSet<uint> seen;
  QString missing;
  for (const QString& text : texts) {
    for (uint code : text.toUcs4()) {
      if (seen.contains(code) || QChar::isSpace(code) || QChar::category(code) == QChar::Other_Control) continue;
      seen.insert(code);
      const QString character = QString::fromUcs4(&code, 1);
      if (!drawn(character, font)) missing += character;
    }
  }
  return missing;
}

// The Japanese translations of every plug-in's translation file.
QStringList pluginTranslations() {
  QStringList texts;
  const QDir plugins(qEnvironmentVariable("ZAMO_SOURCE_DIR") + "/plugins");
  for (const QString& plugin : plugins.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QDir folder(plugins.filePath(plugin + "/translations"));
    for (const QString& name : folder.entryList({"*_ja.ts"})) {
      QFile file(folder.filePath(name));
      EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
      QXmlStreamReader xml(&file);
      while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("translation")) {
          texts << xml.readElementText();
        }
      }
      EXPECT_FALSE(xml.hasError()) << name.toStdString();
    }
  }
  return texts;
}

// Every class of a recognizer's model: each is a candidate it may offer.
QStringList modelClasses(unsigned lcid) {
  QStringList classes;
  std::unique_ptr<zinnia::Recognizer> model(zinnia::Recognizer::create());
  if (!model->open(ink::zinniaModelFile(ink::zinniaModelFolder(), lcid).c_str())) return classes;
  for (size_t i = 0; i < model->size(); ++i) classes << QString::fromUtf8(model->value(i));
  return classes;
}

class JapaneseGlyphsTest : public ::testing::Test {
protected:
  CHostTestKit kit;
};

TEST_F(JapaneseGlyphsTest, TheWindowShowsEveryJapaneseTitleAndEntry) {
  CMainWindow window(kit.core(), kit.pluginManager());
  kit.setLanguage("ja");
  struct Shown {
    QString text;
    QFont font;
  };
  QList<Shown> shown;
  for (QMenu* menu : window.findChildren<QMenu*>()) {
    shown.append({menu->title(), window.menuBar()->font()});
    for (QAction* action : menu->actions()) shown.append({action->text(), menu->font()});
  }
  for (QToolBar* strip : window.findChildren<QToolBar*>()) {
    for (QAction* action : strip->actions()) {
      if (QWidget* button = strip->widgetForAction(action)) shown.append({action->text(), button->font()});
    }
  }
  for (QLabel* label : window.findChildren<QLabel*>()) shown.append({label->text(), label->font()});
  for (QDockWidget* dock : window.findChildren<QDockWidget*>()) shown.append({dock->windowTitle(), dock->font()});

  int japanese = 0;
  for (const Shown& s : shown) {
    japanese += s.text.contains(QRegularExpression("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"));
    EXPECT_EQ(boxes({s.text}, s.font).toStdString(), "") << s.text.toStdString();
  }
  EXPECT_GE(japanese, 10) << "the window did not switch to Japanese";
}

TEST_F(JapaneseGlyphsTest, EveryJapaneseTranslationOfThePlugIns) {
  const QStringList texts = pluginTranslations();
  ASSERT_GE(texts.size(), 20);
  EXPECT_EQ(boxes(texts, QApplication::font()).toStdString(), "");
}

TEST_F(JapaneseGlyphsTest, EveryCandidateTheJapaneseAndChineseRecognizersOffer) {
  // Candidates show in their list and, once picked, as text on the page.
  const CCandidatePopup list({QStringLiteral("1")});
  for (unsigned lcid : {ink::kJapanese, ink::kChineseSimplified}) {
    SCOPED_TRACE(lcid);
    const QStringList candidates = modelClasses(lcid);
    ASSERT_GE(candidates.size(), 1000) << "no model of the language";
    EXPECT_EQ(boxes(candidates, list.font()).toStdString(), "");
    EXPECT_EQ(boxes(candidates, QApplication::font()).toStdString(), "");
  }
}

}  // namespace
