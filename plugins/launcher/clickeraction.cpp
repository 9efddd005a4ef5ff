/*
 * Offers a menu action that starts the companion's launcher and then brings the host to its
 * desktop page. The action owns a translator for its own texts, loaded at construction and again
 * whenever the host's language changes. m_bTranslatorInstalled records whether the application
 * holds that translator, so that it is taken out before being reloaded or deleted.
 */
#include "clickeraction.h"

#include <QCoreApplication>
#include <QIcon>
#include <QTranslator>

#include "companionregistry.h"
#include "companionstart.h"
#include "languagerule.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/messagebox.h"
#include "velliqor/pluginmanager.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace {
// Serves both as the action's name and as its folder below the plug-ins' home, so the two must
// stay equal.
const char kPackage[] = "jp.zaviravoror.sidelauncher-2.3";
const char kTranslationPrefix[] = "clicker_";
}  // namespace

CClickerAction::CClickerAction(QObject* parent)
    : CAction(QString::fromLatin1(kPackage), QIcon(QStringLiteral(":res/clickericon.ico")), parent),
      m_pTranslator(new QTranslator) {
  connect(CControlSignalSource::get(), SIGNAL(signalLanguageChanged(QString, bool)), this,
          SLOT(slottLanguageChanged()));
  // The signal reports later changes, so the first translation is loaded by a direct call.
  slottLanguageChanged();
}

CClickerAction::~CClickerAction() {
  if (m_bTranslatorInstalled) QCoreApplication::removeTranslator(m_pTranslator);
  delete m_pTranslator;
}

bool CClickerAction::isAvailable() const { return companion::isCompanionInstalled(); }

// Translated at each call, so the label follows the translator installed at that moment.
QString CClickerAction::getLabelText() const { return tr("Dravelin QM-R5"); }

void CClickerAction::exec(bool) {
  if (!companion::startLauncher(companion::findCompanionAppPath())) {
    CSimpleMessageBox box(tr("Dravelin QM-R5 Launcher"), tr("Dravelin QM-R5 is not found."),
                          QMessageBox::Information, QMessageBox::Ok | QMessageBox::Default, 0, 0, nullptr,
                          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
    return;
  }
  // Reached only after a successful start; a failed one returns after the message and leaves the
  // page alone.
  if (CVelliqor::getView()->liveDesktopMode()) return;
  if (CAction* desktop = CVelliqor::getActionManager()->getAction(QStringLiteral("topic.desktop"))) desktop->trigger();
}

void CClickerAction::slottLanguageChanged() {
  if (m_bTranslatorInstalled) QCoreApplication::removeTranslator(m_pTranslator);
  const QString folder = CPluginManagerEx::getInstalledPluginsHome() + "/" + kPackage;
  const QString language = pickTranslationLanguage(folder, kTranslationPrefix);
  // For the language "ja" the file is clicker_ja.qm in the package's folder.
  m_pTranslator->load(folder + "/" + kTranslationPrefix + language + ".qm", QString(), QString(), QString());
  QCoreApplication::installTranslator(m_pTranslator);
  m_bTranslatorInstalled = true;
}
