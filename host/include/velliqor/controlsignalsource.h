#pragma once
// The host's broadcast signals: language changes, action triggers, tool changes, dialogs shown in
// live-desktop mode.
#include <QObject>
#include <QString>

class CAction;

class CControlSignalSource : public QObject {
  Q_OBJECT
public:
  static CControlSignalSource* get();

signals:
  void signalLanguageChanged(QString locale, bool initial);
  void signalActionTriggered(const CAction* action);
  void signalPreActionTrigger(const CAction* action);
  void signalToolChanged();
  void signalDialogDisplayedInLiveDesktopMode();
  void signalDialogHiddenInLiveDesktopMode();

private:
  CControlSignalSource() = default;
};
