// The handwriting plug-in through the host's real loader.
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

#include "inkreader_fixture.h"
#include "no_space_left.h"
#include "velliqor/log.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginsteps.h"
#include "velliqor/recognizer.h"
#include "velliqor/velliqor.h"

namespace handwriting_test {
namespace {

// The help test also builds the expected page path from this name, so it has to match the
// package's folder under the host's plug-ins folder.
const char kPackage[] = "jp.zaviravoror.HandwritingRecognition-2.2";

QString activeRecognizerName() { return CVelliqor::getRecognizerManager()->getActiveRecognizer()->getName(); }
QString activeImeRecognizerName() { return CVelliqor::getImeRecognizerManager()->getActiveRecognizer()->getName(); }

// Answers the modal dialogs as they appear, one handler each, in order; records their class names.
class ModalAnswers : public QObject {
public:
  // Has to be constructed before the call that opens the dialog: that call does not return until
  // the dialog is closed, and the queued timer answers from inside the dialog's own event loop.
  explicit ModalAnswers(QList<std::function<void(QDialog*)>> handlers) : handlers_(std::move(handlers)) { arm(); }
  QStringList seen;

private:
  void arm() {
    // Passing this as context drops a pending timer together with the object, so handlers left
    // over from one case cannot answer the dialogs of the next.
    QTimer::singleShot(0, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<QDialog*>(modal);
      // Until a dialog is the active modal widget, the timer just queues itself again.
      if (!dialog || handlers_.isEmpty()) return arm();
      seen << dialog->metaObject()->className();
      // The handler is taken off the list before it runs. Once the list is empty no timer is
      // queued, so one dialog more than there are handlers would stay open and block the test.
      handlers_.takeFirst()(dialog);
      if (!handlers_.isEmpty()) arm();
    });
  }
  QList<std::function<void(QDialog*)>> handlers_;
};

class InkReaderPluginTest : public InkFixture {
protected:
  IPlugin* load() { return pluginsteps::loadBuiltPlugin(kit, kPackage, "inkreader"); }
  IPlugin* loadAndSetUp() { return pluginsteps::loadAndSetUpBuiltPlugin(kit, kPackage, "inkreader"); }
};

TEST_F(InkReaderPluginTest, IdentifiesItself) {
  IPlugin* plugin = loadAndSetUp();
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->getID(), "handwritingrecognition.plugin");
  EXPECT_EQ(plugin->getPluginName(), "HandwritingRecognition");
  EXPECT_FALSE(plugin->getPluginIcon().isNull());
  EXPECT_TRUE(plugin->hasSettingsUi());
  EXPECT_TRUE(plugin->hasAbout());
  EXPECT_TRUE(plugin->hasHelp());
  EXPECT_TRUE(kit.pluginManager().plugins()[0].setUpResult);
  // The class name and the interface id must both lead to the same object, while an interface that
  // the plug-in does not implement gives null.
  pluginsteps::expectMetacasts(*plugin, {{"CInkReader", plugin},
                                         {"jp.zaviravoror.dravelin.cpluginex/1.3", plugin},
                                         {"IExternalDeviceProvider", nullptr}});
}

struct SetUpCase {
  const char* what;
  bool inkRegistered;
  QList<QList<unsigned>> installed;
  QMap<QString, QVariant> settingsFile;  // none when empty
  bool replaces;
};

// GoogleTest finds this function by argument-dependent lookup and prints the description instead
// of the raw bytes of the struct.
void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.what; }

class InkReaderSetUpTest : public InkReaderPluginTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(InkReaderSetUpTest, ReplacesTheHostRecognizersOnlyWithLanguagesAndWhenAllowed) {
  const SetUpCase& c = GetParam();
  // Recognizers, registration and settings file are all arranged before loading, because setUp
  // decides from them whether to replace anything.
  installRecognizers(c.installed);
  if (!c.inkRegistered) unregisterInk();
  if (!c.settingsFile.isEmpty()) writeSettingsFile(c.settingsFile);
  // Kept for a comparison by address after tear-down; it is used only in the cases where the
  // host's recognizer was not replaced.
  CRecognizer* hostRecognizer = CVelliqor::getRecognizerManager()->getActiveRecognizer();
  ASSERT_TRUE(loadAndSetUp());
  EXPECT_TRUE(kit.pluginManager().plugins()[0].setUpResult);
  EXPECT_EQ(activeRecognizerName(), c.replaces ? "Handwriting Recognizer" : "Host Recognizer");
  EXPECT_EQ(activeImeRecognizerName(), c.replaces ? "OS standard" : "Host Input Method");
  // One recognizer is expected in either case, which shows that the plug-in's own takes the place
  // of the host's and is not added beside it.
  EXPECT_EQ(CVelliqor::getRecognizerManager()->recognizers().size(), 1);
  EXPECT_EQ(CVelliqor::getImeRecognizerManager()->recognizers().size(), 1);

  kit.pluginManager().tearDownAll();
  // The host's own recognizers that were replaced do not come back.
  EXPECT_EQ(CVelliqor::getRecognizerManager()->recognizers().size(), c.replaces ? 0 : 1);
  EXPECT_EQ(CVelliqor::getImeRecognizerManager()->recognizers().size(), c.replaces ? 0 : 1);
  if (!c.replaces) {
    EXPECT_EQ(CVelliqor::getRecognizerManager()->getActiveRecognizer(), hostRecognizer);
  }
  // The reader gives an empty map only when there is no file, so this expects a settings file even
  // after a first run or a run that registered nothing.
  EXPECT_FALSE(readSettingsFile().isEmpty());
}

// The first two rows replace; each of the other four lacks one condition: permission, a
// recognizer, a language the host knows, or the ink objects. 0x41F passes the 0x400 limit but
// finds no host key, so it adds nothing to the language table.
INSTANTIATE_TEST_SUITE_P(
    Cases, InkReaderSetUpTest,
    ::testing::Values(SetUpCase{"first run with one language", true, {{kEnglishUs}}, {}, true},
                      SetUpCase{"several languages, switched on", true, {{kEnglishUs}, {kJapanese}}, {{"ENABLED", 1}}, true},
                      SetUpCase{"switched off", true, {{kEnglishUs}}, {{"ENABLED", 0}, {"LANG_ID", 0x409}}, false},
                      SetUpCase{"no recognizer installed", true, {}, {}, false},
                      SetUpCase{"only languages the host does not know", true, {{0x41F}}, {}, false},
                      SetUpCase{"ink objects not installed", false, {{kEnglishUs}}, {}, false}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(InkReaderPluginTest, HostRecognitionGoesThroughTheInkRecognizers) {
  installRecognizers({{kEnglishUs}, {kJapanese}});
  ASSERT_TRUE(loadAndSetUp());
  CRecognizer* recognizer = CVelliqor::getRecognizerManager()->getActiveRecognizer();
  const QStringList candidates = recognizer->recognize(written(u"305", kEnglishUs));
  EXPECT_EQ(candidates.size(), 9);
  // Using value(0) turns an empty candidate list into a failed comparison instead of an
  // out-of-range access.
  EXPECT_EQ(candidates.value(0), "305");
  // The languages are the keys of a QMap, so they come in alphabetical order, not in the order of
  // installation.
  EXPECT_EQ(recognizer->getLanguages(), QStringList({"English", "Japanese"}));
}

TEST_F(InkReaderPluginTest, RecognitionLanguageFollowsTheHostFromTheSecondLanguageSignal) {
  installRecognizers({{kEnglishUs}, {kJapanese}});
  // Set before loading, so setUp starts in English and this change is not counted as the plug-in's
  // first signal.
  kit.setLanguage("en");
  ASSERT_TRUE(loadAndSetUp());
  CRecognizer* recognizer = CVelliqor::getRecognizerManager()->getActiveRecognizer();
  ASSERT_EQ(recognizer->getCurrentLanguage(), "English");
  kit.setLanguage("ja");  // the first signal only loads the translation
  EXPECT_EQ(recognizer->getCurrentLanguage(), "English");
  // The same language is sent again on purpose: what matters is that a second signal arrives, not
  // that the value differs.
  kit.setLanguage("ja");
  EXPECT_EQ(recognizer->getCurrentLanguage(), "Japanese");
  kit.setLanguage("de");  // no German recognizer: English
  EXPECT_EQ(recognizer->getCurrentLanguage(), "English");
}

TEST_F(InkReaderPluginTest, SettingsDialogAndRestartNotice) {
  struct Case {
    const char* what;
    QList<QList<unsigned>> installed;
    bool enabledBefore;
    bool toggle;
    bool ok;
    bool boxEnabled;
    QStringList dialogs;
    QString enabledAfter;
  };
  // The notice is expected only when OK changes the stored value. Without languages the box is
  // disabled and unchecked, so OK turns a stored 1 into 0 and brings the notice, while a stored 0
  // stays and brings none.
  const Case cases[] = {
      {"switch off", {{kEnglishUs}}, true, true, true, true, {"Settings", "Notification"}, "0"},
      {"switch on", {{kEnglishUs}}, false, true, true, true, {"Settings", "Notification"}, "1"},
      {"OK without a change", {{kEnglishUs}}, true, false, true, true, {"Settings"}, "1"},
      {"Cancel after a change", {{kEnglishUs}}, true, true, false, true, {"Settings"}, "1"},
      {"no languages: OK switches off", {}, true, false, true, false, {"Settings", "Notification"}, "0"},
      {"no languages, already off", {}, false, false, true, false, {"Settings"}, "0"},
  };
  for (const Case& c : cases) {
    installRecognizers(c.installed);
    writeSettingsFile({{"ENABLED", c.enabledBefore ? 1 : 0}, {"LANG_ID", 0}});
    IPlugin* plugin = loadAndSetUp();
    ASSERT_TRUE(plugin) << c.what;
    bool boxWasChecked = false;
    bool boxWasEnabled = false;
    QString title;
    // The second handler stays unused in the rows that list only the settings dialog; the class
    // names in seen show which dialogs really came.
    ModalAnswers answers({[&](QDialog* dialog) {
                            title = dialog->windowTitle();
                            auto* box = dialog->findChild<QCheckBox*>();
                            boxWasChecked = box->isChecked();
                            boxWasEnabled = box->isEnabled();
                            // A click toggles the box from whatever state it was given, so the
                            // same step serves both switching on and switching off.
                            if (c.toggle) box->click();
                            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                              if (button->text() == (c.ok ? "OK" : "Cancel")) button->click();
                            }
                          },
                          [&](QDialog* dialog) {
                            EXPECT_EQ(dialog->windowTitle(), "Notification");
                            dialog->findChild<QPushButton*>()->click();
                          }});
    // False is expected in every row, changed or not, so the return value cannot be used to learn
    // whether the setting changed.
    EXPECT_FALSE(plugin->showSettingsUi(&kit.mainWindow())) << c.what;
    EXPECT_EQ(title, "Setting") << c.what;
    EXPECT_EQ(answers.seen, c.dialogs) << c.what;
    EXPECT_EQ(boxWasEnabled, c.boxEnabled) << c.what;
    // A disabled box must also be unchecked whatever the file says: enabled before but without
    // languages gives false.
    EXPECT_EQ(boxWasChecked, c.boxEnabled && c.enabledBefore) << c.what;
    // Tear-down comes before the file is read, so the value checked is the one that outlasts the
    // whole run, and the next row starts with nothing loaded.
    kit.pluginManager().tearDownAll();
    EXPECT_EQ(readSettingsFile().value("RECOGNIZER/ENABLED"), c.enabledAfter) << c.what;
  }
}

// The restart notice promises the changed setting to the next start: the setting is in the file when
// the notice comes (a host killed before it ends keeps it too), and a file that cannot be written is
// said so instead, with its path: a folder in its place, a file system without space left for it.
TEST_F(InkReaderPluginTest, AChangedSettingIsSavedBeforeTheRestartNoticeOrSaidToBeUnsaved) {
  installRecognizers({{kEnglishUs}});
  enum class Path { Writable, Folder, NoSpaceLeft };
  struct Case {
    const char* what;
    Path path;
    QStringList dialogs;
    QByteArray enabledAtOnce;  // the ENABLED line of the settings file right after the dialog; "": none
  };
  const Case cases[] = {
      {"a writable file", Path::Writable, {"Settings", "Notification"}, "ENABLED=0"},
      {"a folder at the settings path", Path::Folder, {"Settings"}, ""},
      {"no space left on the file system", Path::NoSpaceLeft, {"Settings"}, "ENABLED=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = handwritingSettingsPath();
    // The previous row may have left a folder or a file at this path, so both kinds are removed.
    QDir(path).removeRecursively();
    QFile::remove(path);
    if (c.path == Path::Folder) {
      ASSERT_TRUE(QDir().mkpath(path));
    } else {
      writeSettingsFile({{"ENABLED", 1}, {"LANG_ID", 0x409}});
    }
    IPlugin* plugin = loadAndSetUp();
    ASSERT_TRUE(plugin);
    ModalAnswers answers({[](QDialog* dialog) {
                            dialog->findChild<QCheckBox*>()->click();
                            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                              if (button->text() == "OK") button->click();
                            }
                          },
                          [](QDialog* dialog) { dialog->findChild<QPushButton*>()->click(); }});
    const int boxesBefore = kit.messageBoxes().size();
    std::optional<testenv::NoSpaceLeft> full;
    // The space runs out only after the file was written and the plug-in set up, so the save made
    // from the dialog is the one that fails and the old ENABLED=1 must survive it.
    if (c.path == Path::NoSpaceLeft) full.emplace();
    plugin->showSettingsUi(&kit.mainWindow());
    // Ended before the checks and the tear-down, so that these run on a file system with space
    // again.
    full.reset();
    EXPECT_EQ(answers.seen, c.dialogs);
    // The file as it is on disk: settings read in this process would show what is still to be written.
    QFile file(path);
    const QByteArray atOnce = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Whether there is an ENABLED line is checked apart from its value, because a folder cannot be
    // opened as a file and leaves no content to search.
    EXPECT_EQ(atOnce.contains("ENABLED="), !c.enabledAtOnce.isEmpty()) << atOnce.toStdString();
    EXPECT_TRUE(atOnce.contains(c.enabledAtOnce)) << atOnce.toStdString();
    // The kit keeps the boxes of the whole test; skipping those counted before the dialog leaves
    // the ones of this row.
    const QList<CMessageBoxRecord> boxes = kit.messageBoxes().mid(boxesBefore);
    if (c.path != Path::Writable) {
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_TRUE(boxes[0].text.startsWith("The setting cannot be saved.")) << boxes[0].text.toStdString();
      EXPECT_TRUE(boxes[0].text.endsWith("\n" + path)) << boxes[0].text.toStdString();
    } else {
      EXPECT_TRUE(boxes.isEmpty());
    }
    kit.pluginManager().tearDownAll();
    // Tear-down must not put a file in place of the folder, nor a folder in place of the file.
    EXPECT_EQ(QFileInfo(path).isDir(), c.path == Path::Folder);
    QDir(path).removeRecursively();
  }
}

TEST_F(InkReaderPluginTest, DialogsHaveNoContextHelpAndAFixedSize) {
  installRecognizers({{kEnglishUs}});
  IPlugin* plugin = loadAndSetUp();
  ASSERT_TRUE(plugin);
  Qt::WindowFlags flags;
  // The flags are copied while the dialog is still open. Rejecting it changes no setting, so no
  // notice follows and one handler is enough.
  ModalAnswers answers({[&](QDialog* dialog) {
    flags = dialog->windowFlags();
    dialog->reject();
  }});
  plugin->showSettingsUi(nullptr);
  EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::MSWindowsFixedSizeDialogHint);
}

TEST_F(InkReaderPluginTest, TranslationLoadsAtTheFirstLanguageSignal) {
  installRecognizers({{kEnglishUs}});
  kit.setLanguage("ja");
  IPlugin* plugin = loadAndSetUp();
  ASSERT_TRUE(plugin);
  // Opens the dialog anew for each reading, because the title is translated once in the
  // constructor and an open dialog would keep its old text.
  const auto settingsTitle = [&] {
    QString title;
    ModalAnswers answers({[&](QDialog* dialog) {
      title = dialog->windowTitle();
      dialog->reject();
    }});
    plugin->showSettingsUi(nullptr);
    return title;
  };
  // The host was already Japanese at setUp, yet the title is still English: without a language
  // signal no translation is loaded.
  EXPECT_EQ(settingsTitle(), "Setting");
  kit.setLanguage("ja");
  EXPECT_EQ(settingsTitle(), QString::fromUtf8("設定"));
  kit.setLanguage("en");
  EXPECT_EQ(settingsTitle(), "Setting");
}

TEST_F(InkReaderPluginTest, AboutOpensANewDialogEachTime) {
  IPlugin* plugin = loadAndSetUp();
  ASSERT_TRUE(plugin);
  for (int i = 1; i <= 2; ++i) {
    // No ModalAnswers object is needed, since showAbout returns while its dialog is still open.
    EXPECT_TRUE(plugin->showAbout(&kit.mainWindow()));
    const QList<QDialog*> dialogs = kit.mainWindow().findChildren<QDialog*>();
    // Closing hides the first dialog but leaves it a child of the main window, so the second round
    // finds two. Children are listed in order of creation, which makes the last one the new
    // dialog.
    ASSERT_EQ(dialogs.size(), i);
    QDialog* about = dialogs.last();
    pluginsteps::expectAboutDialog(*about, QSize(420, 190));
    const QString html = pluginsteps::aboutHtml(*about);
    EXPECT_TRUE(html.contains("Handwriting recognition Plugin")) << html.toStdString();
    about->close();
  }
}

// QDesktopServices calls its handler by slot name, so this needs the meta-object; as the class is
// defined in a source file, the generated moc code is included at the end.
class UrlRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public slots:
  void open(const QUrl& url) { urls << url; }
};

TEST_F(InkReaderPluginTest, HelpOpensTheInstalledPageOfTheHostLocaleOrSaysWhereItIs) {
  IPlugin* plugin = loadAndSetUp();
  ASSERT_TRUE(plugin);
  UrlRecorder recorder;
  struct Case {
    const char* locale;  // null: no setting
    const char* folder;
    bool opener;         // the desktop has a program that opens the page
    const char* toldAbout;  // the start of the box's text; null: no box
  };
  // A missing locale leads to the "en" page. The "pt_BR" row expects the full locale in the path
  // and a message, not the step down to two letters that translation files get.
  const Case cases[] = {
      {nullptr, "en", true, nullptr},
      {"ja", "ja", true, nullptr},
      {"en", "en", false, "The help page cannot be opened on this desktop."},
      {"pt_BR", "pt_BR", true, "The help page is not installed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    QSettings host("ZaviravOror", "Dravelin Software");
    if (c.locale) host.setValue("locale", c.locale); else host.remove("locale");
    host.sync();
    // Without a handler the offscreen desktop opens nothing, as a desktop without a browser.
    if (c.opener) QDesktopServices::setUrlHandler("file", &recorder, "open");
    recorder.urls.clear();
    const int boxesBefore = kit.messageBoxes().size();
    EXPECT_TRUE(plugin->showHelp(nullptr));
    // Removed in each round, because the row without an opener relies on no handler being left
    // from the row before.
    QDesktopServices::unsetUrlHandler("file");
    const QString page = kit.pluginsFolder() + "/" + kPackage + "/help/HandwritingRecognition_help_" + c.folder +
                         "/index.html";
    const QList<CMessageBoxRecord> boxes = kit.messageBoxes().mid(boxesBefore);
    if (!c.toldAbout) {
      ASSERT_EQ(recorder.urls.size(), 1);
      // The handler receives a file URL, so it is turned back into a local path before the
      // comparison.
      EXPECT_EQ(recorder.urls[0].toLocalFile(), page);
      EXPECT_TRUE(QFileInfo(page).isFile()) << "no help page installed for " << c.folder;
      EXPECT_TRUE(boxes.isEmpty());
      continue;
    }
    EXPECT_TRUE(recorder.urls.isEmpty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(c.toldAbout)) << boxes[0].text.toStdString();
    // The path is expected on a line of its own at the end, so the user can find the page by hand.
    EXPECT_TRUE(boxes[0].text.endsWith("\n" + page)) << "the box does not say where the page is";
  }
}

TEST_F(InkReaderPluginTest, UninstallationDeletesTheSettingsFile) {
  struct Case {
    const char* what;
    bool languages;
    bool uninstall;
    bool fileAfter;
  };
  // The second row shows that deletion does not depend on a registered recognizer, the third that
  // an ordinary tear-down keeps the file.
  const Case cases[] = {
      {"registered, uninstalled", true, true, false},
      {"not registered, uninstalled", false, true, false},
      {"registered, torn down only", true, false, true},
  };
  for (const Case& c : cases) {
    installRecognizers(c.languages ? QList<QList<unsigned>>{{kEnglishUs}} : QList<QList<unsigned>>{});
    writeSettingsFile({{"ENABLED", 1}, {"LANG_ID", 0x409}});
    IPlugin* plugin = loadAndSetUp();
    ASSERT_TRUE(plugin);
    // Uninstallation is announced before tear-down. The file is checked only after both, so a
    // tear-down that wrote the settings back would fail the first two rows.
    if (c.uninstall) plugin->onUninstallation();
    kit.pluginManager().tearDownAll();
    EXPECT_EQ(QFile::exists(handwritingSettingsPath()), c.fileAfter) << c.what;
  }
}

TEST_F(InkReaderPluginTest, TraceLinesOnlyAtTraceLevel) {
  // The level has to be set before loading, or the lines from setUp would already have been passed
  // over.
  CLogSystem::setLevel("TRACE");
  ASSERT_TRUE(loadAndSetUp());
  const QStringList lines = kit.logLines().filter("CInkReader::setUp");
  // Exactly two lines are expected, one on entering and one on leaving, so a second setUp call or
  // a missing exit line fails here.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("inkreader") && lines[0].contains("Enter"));
  EXPECT_TRUE(lines[1].contains("Exit"));
}

}  // namespace
}  // namespace handwriting_test

#include "plugin_test.moc"
