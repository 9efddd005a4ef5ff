/*
 * Hands a plug-in's actions to the host, takes them back, and keeps one translator in step with
 * the host's language. Set-up and tear-down share a list: set-up cuts it to the accepted actions,
 * so tear-down can run on it even after a refusal. No translator is installed until the first
 * reload.
 */
#include "velliqor/pluginframe.h"

#include <QCoreApplication>
#include <QTranslator>
#include <boost/shared_ptr.hpp>

#include "velliqor/action.h"
#include "velliqor/core.h"
#include "velliqor/pluginmanager.h"
#include "velliqor/velliqor.h"

bool CPluginFrame::setUpActions(QList<CAction*>& actions, const QString& menuId) {
  for (int i = 0; i < actions.size(); ++i) {
    CAction* action = actions[i];
    const boost::shared_ptr<CAction> pointer(action);
    if (CVelliqor::getActionManager()->registerAction(pointer) == 0) {
      CVelliqor::addActionToMenuUnder(menuId, action->getInternalName());
      continue;
    }
    // The refused action dies with its pointer; those not yet offered die with it.
    while (actions.size() > i + 1) delete actions.takeLast();
    // With four actions and the second refused, i is 1: the loop deletes the fourth and third,
    // this drops the second, and the first stays.
    actions.removeAt(i);
    return false;
  }
  return true;
}

void CPluginFrame::tearDownActions(const QList<CAction*>& actions) {
  // All names are copied before the first removal, because unregistering can destroy the action a
  // listed pointer refers to.
  QStringList names;
  for (CAction* action : actions) names.append(action->getInternalName());
  for (const QString& name : names) CVelliqor::getActionManager()->unregisterAction(name);
}

CPluginTranslation::CPluginTranslation(const QString& packageFolder, const QString& prefix)
    : packageFolder_(packageFolder), prefix_(prefix), translator_(new QTranslator) {}

CPluginTranslation::~CPluginTranslation() {
  if (installed_) QCoreApplication::removeTranslator(translator_);
  delete translator_;
}

// The host's language in force, also one chosen in this process that could not be saved.
QString CPluginTranslation::hostLanguage() {
  return CVelliqorCore::currentLocaleSetting() == QLatin1String("ja") ? QStringLiteral("ja") : QStringLiteral("en");
}

QString CPluginTranslation::fileName(const QString& language) const {
  // The prefix must bring its own separator: folder "pen", prefix "pen_" and "ja" give
  // "<home>/pen/pen_ja.qm".
  return CPluginManagerEx::getInstalledPluginsHome() + "/" + packageFolder_ + "/" + prefix_ + language + ".qm";
}

void CPluginTranslation::reload() {
  if (installed_) QCoreApplication::removeTranslator(translator_);
  translator_->load(fileName(hostLanguage()), QString(), QString(), QString());
  QCoreApplication::installTranslator(translator_);
  installed_ = true;
}
