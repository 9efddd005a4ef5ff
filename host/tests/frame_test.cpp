// The shared plug-in frame: the translation rule and the common set-up; host services plug-ins use.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QMainWindow>
#include <QSettings>

#include "aboutappwnd.h"
#include "velliqor/action.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/languagemanager.h"
#include "velliqor/gui.h"
#include "velliqor/log.h"
#include "velliqor/messagebox.h"
#include "velliqor/pluginframe.h"
#include "velliqor/recognizer.h"
#include "velliqor/testkit.h"
#include "velliqor/velliqor.h"
#include "winsys/message_box.h"
#include "wox/guiutil.h"

// Runs the plug-in frame and the host services around it, then reads back what was recorded:
// settings, log lines, registered actions, message boxes. The FrameTest cases work on the host
// that their fixture's kit sets up; a case tells the kit what to refuse or answer, makes the call
// and asks the kit what came of it. The GuiUtility cases need no host: they use the wox string
// table and a message box sink of their own. The function here stands outside the unnamed
// namespace so that other source files can link to it.
CAboutAppContent aboutAppContent() { return {QString(), QSize(420, 190)}; }

namespace {

// GoogleTest builds a new fixture object for each case, so each one gets a kit of its own before
// its body runs.
class FrameTest : public ::testing::Test {
protected:
  // An invalid QVariant removes the key, which tests "no setting at all"; QVariant("") is valid
  // and stores an empty string, a different case in the table below.
  void setLocaleSetting(const QVariant& value) {
    QSettings settings;
    if (value.isValid()) settings.setValue("locale", value);
    else settings.remove("locale");
  }
  CHostTestKit kit;
};

TEST_F(FrameTest, TranslationFollowsTheLocaleSettingExactly) {
  struct Case {
    QVariant locale;
    const char* language;
  };
  // Only the exact string "ja" selects Japanese. A country suffix, capitals, another language, a
  // missing key and an empty value all give "en", so a looser match, such as one on the first two
  // letters, fails here.
  const Case cases[] = {{QVariant("ja"), "ja"},    {QVariant("ja_JP"), "en"}, {QVariant("JA"), "en"},
                        {QVariant("de"), "en"},    {QVariant(), "en"},        {QVariant(""), "en"}};
  for (const Case& c : cases) {
    setLocaleSetting(c.locale);
    EXPECT_EQ(CPluginTranslation::hostLanguage(), c.language) << c.locale.toString().toStdString();
  }
}

TEST_F(FrameTest, TranslationFileIsInThePackageFolder) {
  // The first argument names the folder under the plug-ins folder, the second the start of the
  // file name: fileName("ja") puts "ja" and ".qm" after "slotdigits_".
  CPluginTranslation translation("jp.zaviravoror.slotdigits-2.2", "slotdigits_");
  EXPECT_EQ(translation.fileName("ja"), kit.pluginsFolder() + "/jp.zaviravoror.slotdigits-2.2/slotdigits_ja.qm");
  EXPECT_FALSE(translation.isInstalled());
  translation.reload();  // a missing file still installs the (empty) translator
  translation.reload();  // and never twice
  EXPECT_TRUE(translation.isInstalled());
}

TEST_F(FrameTest, LanguageSwitchWritesTheSettingAndSignals) {
  QStringList seen;
  // Declared after the list and so destroyed before it; the lambda holds the list by reference and
  // must not be called once it is gone.
  const CScopedConnection watching(QObject::connect(CControlSignalSource::get(), &CControlSignalSource::signalLanguageChanged,
                                                    [&seen](const QString& locale, bool) { seen << locale; }));
  kit.setLanguage("ja");
  EXPECT_EQ(seen, QStringList({"ja"}));
  EXPECT_EQ(CPluginTranslation::hostLanguage(), "ja");
  EXPECT_EQ(CLanguageManager().currentLocale(), "ja");
  // A locale without a translation reads back as "en". The signals were compared before this call,
  // so nothing is said here of whether this switch signals too.
  kit.setLanguage("xx");
  EXPECT_EQ(CLanguageManager().currentLocale(), "en");
}

TEST_F(FrameTest, CommonSetUpStopsAtTheFirstRefusal) {
  // With "b" refused, "a" is registered, "b" fails and "c" is never tried. The list is changed in
  // place to hold just what was registered, here "a".
  kit.refuseRegistration("b");
  QList<CAction*> actions = {new CAction("a", QIcon(), nullptr), new CAction("b", QIcon(), nullptr),
                             new CAction("c", QIcon(), nullptr)};
  EXPECT_FALSE(CPluginFrame::setUpActions(actions, "menu.tool"));
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->getInternalName(), "a");
  EXPECT_EQ(kit.core().actionsUnder("menu.tool"), QStringList({"a"}));
  // Takes the shortened list, so that exactly the actions that went in come out again.
  CPluginFrame::tearDownActions(actions);
  EXPECT_EQ(CVelliqor::getActionManager()->getAction("a"), nullptr);
}

TEST_F(FrameTest, TraceLinesOnlyAtTraceLevel) {
  { VELLIQOR_TRACE_SCOPE("zamoactions", "CZamoOhcOpenAction::exec"); }
  EXPECT_TRUE(kit.logLines().isEmpty());
  CLogSystem::setLevel("TRACE");
  {
    // Two scopes in one block end in reverse order, so the lines are Enter exec, Enter
    // getDeviceList, Exit getDeviceList, Exit exec, the inner pair indented.
    VELLIQOR_TRACE_SCOPE("zamoactions", "CZamoOhcOpenAction::exec");
    VELLIQOR_TRACE_SCOPE("zamoactions", "CZamoOhcOpenAction::getDeviceList");
  }
  // Read after the block has closed, since the Exit lines are written when the scopes end.
  const QStringList lines = kit.logLines();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].contains(QRegularExpression("^TRACE zamoactions\\(\\d+\\) Enter CZamoOhcOpenAction::exec$")));
  EXPECT_TRUE(lines[1].contains("  Enter CZamoOhcOpenAction::getDeviceList"));
  EXPECT_TRUE(lines[2].contains("  Exit CZamoOhcOpenAction::getDeviceList"));
  // The bracket that closes the number stands directly before " Exit", which shows that the outer
  // scope has no indent.
  EXPECT_TRUE(lines[3].contains(") Exit CZamoOhcOpenAction::exec"));
}

TEST_F(FrameTest, RecognizerManagersHandOwnershipBack) {
  CRecognizerManager* manager = CVelliqor::getRecognizerManager();
  CRecognizer* host = manager->getActiveRecognizer();
  ASSERT_TRUE(host);
  // The returned pointer keeps the recognizer alive after the manager has let go of it, so the raw
  // pointer stays good for the second attempt below.
  boost::shared_ptr<CRecognizer> previous = manager->unregisterRecognizer(host);
  EXPECT_EQ(previous.get(), host);
  EXPECT_EQ(manager->getActiveRecognizer(), nullptr);
  CRecognizer* registered = manager->registerRecognizer(makeHostRecognizer());
  EXPECT_EQ(manager->getActiveRecognizer(), registered);
  // No longer registered, so an empty pointer comes back. As the old object still lives, its
  // address cannot be that of the newly registered one.
  EXPECT_FALSE(manager->unregisterRecognizer(host));
  EXPECT_TRUE(CVelliqor::getImeRecognizerManager()->getActiveRecognizer());
}

TEST_F(FrameTest, AboutRichTextForms) {
  struct Case {
    const char* body;
    int gap;
    const char* expected;
  };
  const Case cases[] = {
      {"Cooperates with the ZAMO Document Camera.", 3,
       "<dl><dt><img src=\"i\" alt=\"a\" />T </dt><dd><br />Cooperates with the ZAMO Document Camera."
       "<br /><br /><br />All rights reserved.<br />Copyright (C) 2010 ZaviravOror Co., Ltd.<br />"
       "<div style=\"text-align: right;\"> </div></dd></dl>"},
      {"", 0,
       "<dl><dt><img src=\"i\" alt=\"a\" />T </dt>All rights reserved.<br />Copyright (C) 2010 ZaviravOror Co., "
       "Ltd.<br /><br><div style=\"text-align: right;\"> </div></dd></dl>"},
  };
  // Compared character for character. A gap of 3 puts three line breaks between the body and the
  // rights line; an empty body with gap 0 puts none there.
  for (const Case& c : cases) EXPECT_EQ(makeAboutRichText("i", "a", "T ", c.body, c.gap), c.expected);
}

TEST(GuiUtility, StringTable) {
  // Starts filled, to show that a failed load empties the text as well as returning 0. The lookup
  // has to come before the registration below.
  std::u16string text = u"stale";
  EXPECT_EQ(wox::loadString(text, 4242), 0);
  EXPECT_TRUE(text.empty());
  wox::registerStringTable({{4242, u"カメラが見つかりません (VD005)"}});
  const int length = wox::loadString(text, 4242);
  EXPECT_EQ(text, u"カメラが見つかりません (VD005)");
  EXPECT_EQ(length, static_cast<int>(text.size()));
}

TEST(GuiUtility, MessageBoxesGoToTheProcessSink) {
  // A type of -1 is shown as a plain OK box; the other types must arrive with the same buttons and
  // icon.
  struct Case {
    int type;
    UINT shownType;
  } cases[] = {{-1, MB_OK}, {wox::MB_OK, MB_OK}, {wox::MB_YESNO | wox::MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION}};
  for (const Case& c : cases) {
    // The sink answers Cancel even for a box with only an OK button, so the result can only have
    // come from the sink.
    winsys::RecordingMessageBoxSink boxes(wox::IDCANCEL);
    winsys::ScopedMessageBoxSink scope(boxes);
    int owner = 0;
    EXPECT_EQ(wox::messageBox(&owner, u"カメラ", u"caption", c.type), wox::IDCANCEL) << c.type;
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.type;
    const winsys::MessageBoxRequest box = boxes.boxes()[0];
    EXPECT_EQ(box.owner, reinterpret_cast<HWND>(&owner));
    EXPECT_EQ(box.text, "カメラ");
    EXPECT_EQ(box.caption, "caption");
    EXPECT_EQ(box.type, c.shownType) << c.type;
  }
}

}  // namespace

namespace {

TEST_F(FrameTest, HostMessageBoxesGoThroughTheHook) {
  // Cancel is not among the buttons of the first box, which proves that the answer comes from the
  // kit.
  kit.setMessageBoxAnswer(QMessageBox::Cancel);
  EXPECT_EQ(CActionUtilities::messageBox(0, nullptr, "Dravelin Software", "Cannot open", QMessageBox::Ok, QMessageBox::Ok),
            QMessageBox::Cancel);
  CSimpleMessageBox box("Puzzle", "No image.", QMessageBox::Warning, QMessageBox::Ok, 0, 0, nullptr,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  box.exec();
  // Default and Escape are flags added to a button. The record shows the bare buttons, Yes and No,
  // with Yes as default, and the escape button leads back to No.
  CSimpleMessageBox twoButtons("t", "x", QMessageBox::Question, QMessageBox::Yes | QMessageBox::Default,
                               QMessageBox::No | QMessageBox::Escape, 0);
  twoButtons.exec();
  const QList<CMessageBoxRecord> boxes = kit.messageBoxes();
  ASSERT_EQ(boxes.size(), 3);
  EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);  // type 0
  EXPECT_EQ(boxes[0].defaultButton, QMessageBox::Ok);
  EXPECT_EQ(boxes[1].title, "Puzzle");
  EXPECT_EQ(boxes[1].buttons, QMessageBox::Ok);
  EXPECT_EQ(boxes[2].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(boxes[2].defaultButton, QMessageBox::Yes);
  EXPECT_EQ(twoButtons.standardButton(twoButtons.escapeButton()), QMessageBox::No);
}

}  // namespace

namespace {

TEST_F(FrameTest, DialogParentIsTheMainWindowUnlessAModalDialogIsOpen) {
  EXPECT_EQ(CVelliqor::getGUIManager()->getMainWindow(), &kit.mainWindow());
  EXPECT_EQ(CTopLevelWidgetParentHelper::get()->getCurrentParent(), &kit.mainWindow());
  EXPECT_FALSE(CModalBlock::isBlocked());
  {
    // The block lasts as long as this object, so it needs a name: an unnamed temporary would end
    // within its own statement.
    CModalBlock block;
    EXPECT_TRUE(CModalBlock::isBlocked());
  }
  EXPECT_FALSE(CModalBlock::isBlocked());
}

}  // namespace
