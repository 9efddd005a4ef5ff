/*
 * Plugs handwriting recognition into the host. setUp() creates the recognizer and puts it, with
 * its input-method partner, in place of the active ones if it has languages and is enabled;
 * tearDown() undoes this. In between, language changes reload the translation, and the settings,
 * about and help windows open on request. m_bRegistered records whether the host's manager shares
 * ownership of the recognizer, which decides how it is released.
 */
#include "inkreader.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>
#include <QUrl>
#include <boost/shared_ptr.hpp>

#include "aboutappwnd.h"
#include "handwritingsettings.h"
#include "helplocale.h"
#include "languagerule.h"
#include "notificationdialog.h"
#include "settingsdialog.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/log.h"
#include "velliqor/messagebox.h"
#include "velliqor/pluginframe.h"
#include "velliqor/pluginmanager.h"
#include "velliqor/recognizer.h"
#include "velliqor/velliqor.h"
#include "winimercognizer.h"
#include "winrecognizer.h"

VELLIQOR_PLUGIN_VERIFICATION()

namespace {
const char kPackageFolder[] = "jp.zaviravoror.HandwritingRecognition-2.2";
const char kTraceSource[] = "inkreader";

QString packageFolderPath() {
  return CPluginManagerEx::getInstalledPluginsHome() + QStringLiteral("/") + QLatin1String(kPackageFolder);
}
}  // namespace

CAboutAppContent aboutAppContent() {
  return {makeAboutRichText(QStringLiteral(":/res/handwritingrecognition.png"), QStringLiteral("TabletPcPlugin"),
                            QStringLiteral("Handwriting recognition Plugin "), QString(), 0),
          QSize(420, 190)};
}

bool CInkReader::setUp() {
  VELLIQOR_TRACE_SCOPE(kTraceSource, "CInkReader::setUp");
  m_bRegistered = false;
  m_pWinRecognizer = new CWinRecognizer;
  if (!m_pWinRecognizer->getLanguages().isEmpty() && m_pWinRecognizer->m_bEnabled) {
    CRecognizerManager* recognizers = CVelliqor::getRecognizerManager();
    // The active recognizer is unregistered before the new one is registered, so the plug-in takes
    // its place instead of standing beside it.
    recognizers->unregisterRecognizer(recognizers->getActiveRecognizer());
    CImeRecognizerManager* imeRecognizers = CVelliqor::getImeRecognizerManager();
    imeRecognizers->unregisterRecognizer(imeRecognizers->getActiveRecognizer());
    // From here the shared pointer owns the recognizer, and m_pWinRecognizer only refers to it.
    m_pRegisteredRecognizer = recognizers->registerRecognizer(boost::shared_ptr<CRecognizer>(m_pWinRecognizer));
    m_pRegisteredImeRecognizer = imeRecognizers->registerRecognizer(boost::shared_ptr<CImeRecognizer>(new CWinImeRcognizer));
    m_bRegistered = true;
  }
  m_pTranslator = new QTranslator;
  connect(CControlSignalSource::get(), SIGNAL(signalLanguageChanged(QString, bool)), this, SLOT(slottLanguageChanged()));
  m_bTranslatorInstalled = false;
  return true;
}

// Undoes setUp() and clears the pointers and flags, so that a later setUp() starts afresh.
void CInkReader::tearDown() {
  VELLIQOR_TRACE_SCOPE(kTraceSource, "CInkReader::tearDown");
  disconnect(CControlSignalSource::get(), SIGNAL(signalLanguageChanged(QString, bool)), this, SLOT(slottLanguageChanged()));
  if (m_bRegistered) {
    CVelliqor::getRecognizerManager()->unregisterRecognizer(m_pRegisteredRecognizer);
    CVelliqor::getImeRecognizerManager()->unregisterRecognizer(m_pRegisteredImeRecognizer);
  } else {
    // A recognizer that was never registered has no other owner. Deleting a registered one here
    // would free it twice.
    delete m_pWinRecognizer;
  }
  m_pWinRecognizer = nullptr;
  m_pRegisteredRecognizer = nullptr;
  m_pRegisteredImeRecognizer = nullptr;
  m_bRegistered = false;
  if (m_bTranslatorInstalled) QCoreApplication::removeTranslator(m_pTranslator);
  m_bTranslatorInstalled = false;
  delete m_pTranslator;
  m_pTranslator = nullptr;
}

// The first signal only installs a translation. Later ones first take out the old translation and
// let a registered recognizer choose its language again, then load the new file into the same
// translator object.
void CInkReader::slottLanguageChanged() {
  VELLIQOR_TRACE_SCOPE(kTraceSource, "CInkReader::slottLanguageChanged");
  if (m_bTranslatorInstalled) {
    QCoreApplication::removeTranslator(m_pTranslator);
    if (m_bRegistered) m_pWinRecognizer->selectLanguageFromUi();
  }
  const QString folder = packageFolderPath();
  const QString language = pickTranslationLanguage(folder, QStringLiteral("hrplugin_"));
  m_pTranslator->load(folder + QStringLiteral("/hrplugin_") + language, QString(), QString(), QString());
  m_bTranslatorInstalled = true;
  QCoreApplication::installTranslator(m_pTranslator);
}

QIcon CInkReader::getPluginIcon() const { return QIcon(QStringLiteral(":/res/handwritingrecognition.png")); }

// Changes only the stored switch. Which recognizer is registered was settled in setUp() and stays
// so until the next start. Without any language there is nothing to switch on, so the choice is
// disabled.
bool CInkReader::showSettingsUi(QWidget* parent) {
  VELLIQOR_TRACE_SCOPE(kTraceSource, "CInkReader::showSettingsUi");
  auto* dialog = new Settings(parent);
  if (m_pWinRecognizer->getLanguages().isEmpty()) {
    dialog->disableUseRecognition();
  } else {
    dialog->setUseRecognition(m_pWinRecognizer->m_bEnabled);
  }
  if (dialog->exec() == QDialog::Accepted) {
    // The old value is kept so that accepting the dialog without a change neither writes the file
    // nor shows the restart notice.
    const bool old = m_pWinRecognizer->m_bEnabled;
    m_pWinRecognizer->m_bEnabled = dialog->useRecognition();
    // The restart notice promises the setting to the next start, which reads it from the file: it is
    // written now, so that a host that does not end normally keeps it too.
    if (m_pWinRecognizer->m_bEnabled != old && !m_pWinRecognizer->saveSettings()) {
      CActionUtilities::messageBox(CActionUtilities::MessageBoxWarning, parent, getPluginName(),
                                   tr("The setting cannot be saved. It holds until the Dravelin Software ends. "
                                      "The settings file cannot be written:\n%1")
                                       .arg(QDir::toNativeSeparators(handwritingSettingsPath())),
                                   QMessageBox::Ok, QMessageBox::Ok);
    } else if (m_pWinRecognizer->m_bEnabled != old) {
      auto* notification = new Notification(parent);
      notification->exec();
      delete notification;
    }
  }
  delete dialog;
  return false;
}

bool CInkReader::showAbout(QWidget* parent) { return showAboutAppWnd(parent); }

bool CInkReader::showHelp(QWidget* parent) {
  // The installed-plug-ins home is an absolute path: its leading '/' is the one after "file://".
  QString folder = packageFolderPath();
  if (folder.startsWith(QLatin1Char('/'))) folder.remove(0, 1);
  const QString url = QStringLiteral("file:///") + folder + QStringLiteral("/help/HandwritingRecognition_help_") +
                      readHelpLocale() + QStringLiteral("/index.html");
  const QUrl page(url, QUrl::TolerantMode);
  // Opening fails quietly on a desktop without a browser and for a language without a page: the
  // user learns where the page belongs instead of seeing nothing.
  const QString path = QDir::toNativeSeparators(page.toLocalFile());
  if (!QFileInfo(path).isFile()) {
    CActionUtilities::messageBox(CActionUtilities::MessageBoxWarning, parent, getPluginName(),
                                 tr("The help page is not installed. It belongs at:\n%1").arg(path), QMessageBox::Ok,
                                 QMessageBox::Ok);
  } else if (!QDesktopServices::openUrl(page)) {
    CActionUtilities::messageBox(CActionUtilities::MessageBoxInformation, parent, getPluginName(),
                                 tr("The help page cannot be opened on this desktop. Open it in a web browser:\n%1")
                                     .arg(path),
                                 QMessageBox::Ok, QMessageBox::Ok);
  }
  return true;
}

// Only marks the settings for deletion in the recognizer. The mark has to come before tearDown(),
// which clears the pointer; after that the call does nothing.
void CInkReader::onUninstallation() {
  if (m_pWinRecognizer) m_pWinRecognizer->m_bDeleteSettings = true;
}
