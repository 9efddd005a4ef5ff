/*
 * Keeps the registered actions by internal name, with order_ recording the order of registration;
 * both are changed together, so they hold the same names. A click arrives through onTriggered and
 * a call by name through triggerAction, and both end in execute, which puts one signal before exec
 * and one after it.
 */
#include "velliqor/action.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/journal.h"

CActionManager::CActionManager() = default;

CActionManager::~CActionManager() { clear(); }

int CActionManager::registerAction(const boost::shared_ptr<CAction>& action) {
  if (!action) return NullAction;
  const QString name = action->getInternalName();
  CHostJournal::record("registerAction " + name);
  // An entry "*" refuses every name. Refusal is tested before duplication, so a name that is both
  // gives Refused.
  if (refused_.contains(name) || refused_.contains("*")) return Refused;
  if (actions_.contains(name)) return DuplicateName;
  actions_.insert(name, action);
  order_.append(name);
  connect(action.get(), &QAction::triggered, this, &CActionManager::onTriggered);
  action->connectSignals();
  // Label and state are brought up to date before listeners of actionRegistered can look at the
  // action.
  action->slotUpdate();
  emit actionRegistered(name);
  return Registered;
}

boost::shared_ptr<CAction> CActionManager::unregisterAction(const QString& name) {
  CHostJournal::record("unregisterAction " + name);
  // take yields a null pointer for an unknown name; the caller then gets null and no signal is
  // sent.
  boost::shared_ptr<CAction> action = actions_.take(name);
  if (!action) return action;
  order_.removeAll(name);
  disconnect(action.get(), &QAction::triggered, this, &CActionManager::onTriggered);
  action->disconnectSignals();
  emit actionUnregistered(name);
  return action;
}

CAction* CActionManager::getAction(const QString& name) const { return actions_.value(name).get(); }

QStringList CActionManager::actionNames() const { return order_; }

bool CActionManager::triggerAction(const QString& name) {
  CAction* action = getAction(name);
  if (!action) return false;
  // State may have changed since the last refresh, so it is renewed before the test for
  // availability.
  action->slotUpdate();
  if (!action->isAvailable() || !action->isEnabled()) return false;
  // QAction::trigger is bypassed, so a checkable action is not toggled first and exec gets the
  // present state. A click passes the state after toggling.
  execute(action, action->isChecked());
  return true;
}

void CActionManager::execute(CAction* action, bool checked) {
  // Keep the action alive through its own exec, even if it unregisters itself.
  boost::shared_ptr<CAction> keep = actions_.value(action->getInternalName());
  CHostJournal::record("trigger " + action->getInternalName());
  emit CControlSignalSource::get()->signalPreActionTrigger(action);
  action->exec(checked);
  emit CControlSignalSource::get()->signalActionTriggered(action);
}

void CActionManager::onTriggered(bool checked) {
  if (auto* action = qobject_cast<CAction*>(sender())) execute(action, checked);
}

void CActionManager::clear() {
  // A copy is needed because unregisterAction removes names from order_ during the loop. Going
  // backwards, the action registered last leaves first.
  const QStringList names = order_;
  for (auto it = names.crbegin(); it != names.crend(); ++it) unregisterAction(*it);
}
