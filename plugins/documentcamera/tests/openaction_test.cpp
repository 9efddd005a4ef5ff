// The open action and the device selection dialog: device lists of every length, an existing page
// shown again, the failure message, availability and the translated texts.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "doccamfixture.h"
#include "fakeplayer.h"
#include "selectvideosourcedialog.h"
#include "topiczamoohc.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/document.h"
#include "velliqor/gui.h"
#include "velliqor/paper.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"
#include "zamoopenaction.h"

namespace {

DeviceList devices(std::initializer_list<std::pair<const char16_t*, const char16_t*>> entries) {
  DeviceList list;
  for (const auto& entry : entries) list.push_back(DeviceEntry{entry.first, entry.second});
  return list;
}

// The device list of one connected camera.
int oneCamera(DeviceList& list) {
  list = devices({{u"Zamo Document Camera", u"@Zamo"}});
  return 0;
}

class NamedTopic : public CTopic {
public:
  // The topic gets a paper at once, so that it has a page to show when the workspace makes it
  // current.
  explicit NamedTopic(const QString& type) : CTopic(type), type_(type) { appendNewPaper(); }
  QString typeName() const override { return type_; }

private:
  QString type_;
};

// Answers the next modal dialog: choose a row and press OK, or press Cancel (row -1), or close it.
enum class Answer { Ok, Cancel, Close };
// Call this before the dialog opens. The dialog's exec() blocks, so the answer is queued and runs
// in the dialog's own event loop.
void answerDialog(Answer answer, int row = 0, QStringList* shownNames = nullptr) {
  // The pointer is copied into the timer's function, so the list behind shownNames has to live
  // until the dialog is answered.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* box = dialog->findChild<QComboBox*>("comboBox");
    if (shownNames)
      for (int i = 0; i < box->count(); ++i) shownNames->append(box->itemText(i));
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    switch (answer) {
      case Answer::Ok:
        // The row is set before the click because the click ends the dialog.
        box->setCurrentIndex(row);
        buttons->button(QDialogButtonBox::Ok)->click();
        break;
      case Answer::Cancel:
        buttons->button(QDialogButtonBox::Cancel)->click();
        break;
      case Answer::Close:
        dialog->close();
        break;
    }
  });
}

class OpenActionTest : public DocCamTest {
protected:
  // An empty name means that the current topic is not a camera page, which the cases use for
  // "nothing opened".
  static QString currentDevice() {
    auto* topic = dynamic_cast<CTopicZamoOhc*>(workspace()->getCurrentTopic());
    return topic ? topic->getDeviceName() : QString();
  }
};

TEST_F(OpenActionTest, NoDeviceDoesNothing) {
  ScopedDeviceListSource none([](DeviceList&) { return 0; });
  CZamoOhcOpenAction action(nullptr);
  EXPECT_FALSE(action.isEnabledImpl());
  EXPECT_FALSE(action.isEnabled());
  CTopic* before = workspace()->getCurrentTopic();
  // The action is run although it is disabled, to show that exec itself does nothing when the list
  // is empty.
  action.exec(false);
  EXPECT_EQ(workspace()->getCurrentTopic(), before);
  EXPECT_EQ(cameraPages(), 0);
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

TEST_F(OpenActionTest, WithoutTheControlRegisteredThereIsNoDevice) {
  DeviceList list;
  // This is the real look-up. Having no control registered counts as success with an empty list,
  // not as an error.
  EXPECT_EQ(getDeviceList(list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(CZamoOhcOpenAction(nullptr).isEnabledImpl());
}

TEST_F(OpenActionTest, OneDeviceOpensItsPageOnceAndShowsItAgain) {
  FakePlayer player;
  ScopedDeviceListSource one(oneCamera);
  CZamoOhcOpenAction action(nullptr);
  EXPECT_TRUE(action.isEnabled());
  action.exec(false);
  EXPECT_EQ(cameraPages(), 1);
  EXPECT_EQ(currentDevice(), "@Zamo");
  CTopic* page = workspace()->getCurrentTopic();

  // Going to the whiteboard first means the second run has to bring the existing page back. The
  // count of 1 and the same pointer show that no second page was made.
  workspace()->setCurrentTopicAndPage(document()->getWhiteboardTopic(), -1, -1, true);
  action.exec(false);
  EXPECT_EQ(cameraPages(), 1);
  EXPECT_EQ(workspace()->getCurrentTopic(), page);
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

TEST_F(OpenActionTest, SeveralDevicesAskTheUser) {
  FakePlayer player;
  ScopedDeviceListSource several([](DeviceList& list) {
    list = devices({{u"First camera", u"@Zamo"}, {u"Second camera", u"@ZamoB"}, {u"Foreign camera", u"Other"}});
    return 0;
  });
  CZamoOhcOpenAction action(nullptr);
  // The cases share one document, so the one that opens a page comes last; earlier it would spoil
  // the count of 0 expected by the others. Row 2 is accepted in the dialog, but its id "Other"
  // opens nothing.
  struct Case {
    const char* what;
    Answer answer;
    int row;
    QString opened;
  } cases[] = {{"cancel", Answer::Cancel, 0, QString()},
               {"closed", Answer::Close, 0, QString()},
               {"not a camera of ours", Answer::Ok, 2, QString()},
               {"second row", Answer::Ok, 1, "@ZamoB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList shown;
    answerDialog(c.answer, c.row, &shown);
    action.exec(false);
    EXPECT_EQ(shown, QStringList({"First camera", "Second camera", "Foreign camera"}));
    EXPECT_EQ(cameraPages(), c.opened.isEmpty() ? 0 : 1);
    EXPECT_EQ(currentDevice(), c.opened);
  }
}

TEST_F(OpenActionTest, FailedOpenRestoresTheDocumentAndTellsTheUser) {
  struct Case {
    const char* what;
    bool playerRuns;
    bool pageShownAgain;  // the document already has the camera's page
  } cases[] = {{"no player", false, false},
               {"player refuses the camera", true, false},
               {"player refuses the camera of a page shown again", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lets whatever the previous case left queued run now, before the boxes are counted.
    CHostTestKit::processEvents();
    // The player lives for one pass of the loop; in the "no player" case the pointer stays null
    // and nobody answers.
    std::unique_ptr<FakePlayer> player;
    if (c.playerRuns) player.reset(new FakePlayer);
    ScopedDeviceListSource one(oneCamera);
    CZamoOhcOpenAction action(nullptr);
    // This first open has to succeed, so the refusal is configured after it.
    if (c.pageShownAgain) {
      action.exec(false);
      ASSERT_EQ(cameraPages(), 1);
      workspace()->setCurrentTopicAndPage(document()->getWhiteboardTopic(), -1, -1, true);
    }
    if (player) {
      player->configure([](FakePlayer::Settings& s) {
        s.openResult = E_FAIL;
        s.openText = "The camera is not connected.";
      });
    }
    // The state is taken just before the failing run. For a page shown again it already includes
    // the camera's page, which must therefore survive, while a page newly added by the run has to
    // be gone.
    CTopic* topic = workspace()->getCurrentTopic();
    CPaper* paper = workspace()->getCurrentPaper();
    const int topics = document()->getTopicCount();
    const int boxes = kit.messageBoxes().size();
    EXPECT_NO_THROW(action.exec(false));
    EXPECT_EQ(document()->getTopicCount(), topics);
    EXPECT_EQ(workspace()->getCurrentTopic(), topic);
    EXPECT_EQ(workspace()->getCurrentPaper(), paper);
    ASSERT_EQ(kit.messageBoxes().size(), boxes + 1);
    const CMessageBoxRecord box = kit.messageBoxes().last();
    EXPECT_EQ(box.title, "Dravelin Software");
    EXPECT_EQ(box.text, "Cannot open zamo device. Please make sure it is connected.");
    EXPECT_EQ(box.buttons, static_cast<int>(QMessageBox::Ok));
    EXPECT_EQ(box.defaultButton, static_cast<int>(QMessageBox::Ok));
    // A message still waiting in the queue would appear here and raise the count to boxes + 2.
    CHostTestKit::processEvents();
    EXPECT_EQ(kit.messageBoxes().size(), boxes + 1);  // told once
  }
}

TEST_F(OpenActionTest, APageTheHostShowsThatCannotOpenTellsTheUserOnceTheHostHasMovedOn) {
  FakePlayer player;
  ScopedDeviceListSource one(oneCamera);
  CZamoOhcOpenAction action(nullptr);
  action.exec(false);
  CTopic* page = workspace()->getCurrentTopic();
  ASSERT_EQ(cameraPages(), 1);
  workspace()->setCurrentTopicAndPage(document()->getWhiteboardTopic(), -1, -1, true);
  // The page opened normally above; from here on the player refuses, so showing the page again is
  // what fails.
  player.configure([](FakePlayer::Settings& s) { s.openResult = E_FAIL; });
  const int boxes = kit.messageBoxes().size();

  // The host's own page list: the failure reaches the host, which goes back to the page before.
  EXPECT_ANY_THROW(workspace()->setCurrentTopicAndPage(page, -1, -1, true));
  workspace()->setCurrentTopicAndPage(document()->getWhiteboardTopic(), -1, -1, true);
  // The host is told at once by the exception, but the user's message waits for the event loop. No
  // box may appear while the host is still changing pages.
  EXPECT_EQ(kit.messageBoxes().size(), boxes);
  CHostTestKit::processEvents();
  ASSERT_EQ(kit.messageBoxes().size(), boxes + 1);
  EXPECT_EQ(kit.messageBoxes().last().title, "Dravelin Software");
  EXPECT_EQ(kit.messageBoxes().last().text, "Cannot open zamo device. Please make sure it is connected.");
  EXPECT_EQ(cameraPages(), 1);  // the page stays in the document
}

TEST_F(OpenActionTest, NotOfferedOverPresentationsOrWithoutAPage) {
  CZamoOhcOpenAction action(nullptr);
  // The whole type name is compared without regard to case: "POWERPOINT" is excluded, while
  // "powerpoints" is a different name and stays available.
  struct Case {
    const char* type;
    bool available;
  } cases[] = {{"powerpoint", false}, {"POWERPOINT", false}, {"PowerPoint", false}, {"whiteboard", true},
               {"powerpoints", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto* topic = new NamedTopic(c.type);
    // The document shares ownership of the topic from here on, so the raw pointer stays usable for
    // the calls below.
    document()->addTopic(boost::shared_ptr<CTopic>(topic));
    workspace()->setCurrentTopicAndPage(topic, -1, -1, true);
    EXPECT_EQ(action.isAvailable(), c.available);
  }
  // With the document closed there is no current page, which rules the action out whatever the
  // type was.
  workspace()->closeDocument();
  EXPECT_FALSE(action.isAvailable());
}

TEST_F(OpenActionTest, TextsFollowTheHostLanguageOnlyForExactlyJa) {
  installTranslations();
  CZamoOhcOpenAction action(nullptr);
  // The match is exact: "JA" and "ja_JP" get the English text just as "de" does.
  struct Case {
    const char* locale;
    bool japanese;
  } cases[] = {{"ja", true}, {"JA", false}, {"ja_JP", false}, {"en", false}, {"de", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    kit.setLanguage(c.locale);
    EXPECT_EQ(action.getLabelText(), c.japanese ? QString::fromUtf8("ザモ デバイス") : QString("Zamo Device"));
  }
}

TEST_F(OpenActionTest, RunsAgainAfterEveryHostAction) {
  int lookUps = 0;
  ScopedDeviceListSource counting([&](DeviceList&) {
    ++lookUps;
    return 0;
  });
  CZamoOhcOpenAction action(nullptr);
  action.connectSignals();
  // The count so far is the baseline, because building or connecting the action may look up
  // devices too. The test asks for more look-ups after the signal, not for an exact number.
  const int before = lookUps;
  emit CControlSignalSource::get()->signalActionTriggered(nullptr);
  EXPECT_GT(lookUps, before);
  // After disconnecting, the same signal must leave the count where it was.
  action.disconnectSignals();
  const int after = lookUps;
  emit CControlSignalSource::get()->signalActionTriggered(nullptr);
  EXPECT_EQ(lookUps, after);
}

class DeviceDialogTest : public DocCamTest {};

TEST_F(DeviceDialogTest, ShowsTheNamesInOrderAndAnswersTheChoice) {
  const DeviceList list = devices({{u"Camera A", u"@Zamo"}, {u"Camera B", u"@ZamoB"}});
  struct Case {
    Answer answer;
    int row;
    int result;
  } cases[] = {{Answer::Ok, 1, QDialog::Accepted}, {Answer::Ok, 0, QDialog::Accepted},
               {Answer::Cancel, 1, QDialog::Rejected}, {Answer::Close, 1, QDialog::Rejected}};
  for (const Case& c : cases) {
    CSelectVideoSourceDialog dialog(list, nullptr);
    QStringList shown;
    // The answer is queued before exec(), which returns once the timer has pressed the button or
    // closed the window.
    answerDialog(c.answer, c.row, &shown);
    EXPECT_EQ(dialog.exec(), c.result);
    EXPECT_EQ(shown, QStringList({"Camera A", "Camera B"}));
    // After Cancel or Close the index is not checked, since the result alone settles those cases.
    if (c.result == QDialog::Accepted) {
      EXPECT_EQ(dialog.currentIndex(), c.row);
    }
  }
}

TEST_F(DeviceDialogTest, FormAsDesigned) {
  CSelectVideoSourceDialog dialog(devices({{u"Camera A", u"@Zamo"}}), nullptr);
  EXPECT_EQ(dialog.objectName(), "Dialog");
  EXPECT_EQ(dialog.size(), QSize(329, 134));
  EXPECT_EQ(dialog.windowTitle(), "Dialog");
  // The mask picks out three flags and expects two of them, so the context help button must be
  // absent; other window flags are not looked at.
  EXPECT_EQ(dialog.windowFlags() & (Qt::WindowContextHelpButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
            Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  EXPECT_EQ(dialog.findChild<QWidget*>("layoutWidget")->geometry(), QRect(10, 10, 311, 111));
  EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), "Please select a device:");
  EXPECT_EQ(dialog.deviceBox()->currentIndex(), 0);
  EXPECT_EQ(dialog.buttons()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TEST_F(DeviceDialogTest, TextsAreThoseOfTheTranslationLoadedWhenBuilt) {
  installTranslations();
  kit.setLanguage("ja");
  CPluginTranslation translation(zamopaths::kPackageFolder, "zamotopicplugin_");
  // The order matters: language first, then the reload, then the dialog, which takes its texts
  // while it is being built.
  translation.reload();
  // An empty device list is enough here, as the texts checked do not depend on the devices.
  CSelectVideoSourceDialog dialog(DeviceList(), nullptr);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ダイアログ"));
  EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), QString::fromUtf8("デバイスを選択してください:"));
}

}  // namespace
