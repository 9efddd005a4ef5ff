#pragma once
// Actions: named commands that the host shows in its menus and runs on request.
#include <QAction>
#include <QIcon>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <boost/shared_ptr.hpp>

class CAction : public QAction {
  Q_OBJECT
public:
  CAction(const QString& internalName, const QIcon& icon, QObject* parent);
  ~CAction() override;

  QString getInternalName() const { return internalName_; }

  // Called by the action manager at registration and removal.
  virtual void connectSignals() const;
  virtual void disconnectSignals() const;
  // Offered at all (menus hide unavailable actions).
  virtual bool isAvailable() const;
  virtual QString getLabelText() const;
  virtual bool isEnabledImpl() const;
  virtual bool isCheckedImpl() const;
  // Runs the action; the host calls it between its pre- and post-trigger signals.
  virtual void exec(bool checked);

public slots:
  // Re-evaluates text, enabling and checking.
  void slotUpdate();
  void slotLanguageChanged();

private:
  QString internalName_;
};

// An action that places a scene accessory by its tool name.
class CSceneAccessoryAction : public CAction {
  Q_OBJECT
public:
  CSceneAccessoryAction(const QString& internalName, const QIcon& icon, QObject* parent);
  void setToolName(const QString& toolName) { toolName_ = toolName; }
  QString getToolName() const { return toolName_; }

  void connectSignals() const override;
  void disconnectSignals() const override;
  bool isCheckedImpl() const override;
  void exec(bool checked) override;

private:
  QString toolName_;
};

class CActionManager : public QObject {
  Q_OBJECT
public:
  enum Result { Registered = 0, DuplicateName = 1, NullAction = 2, Refused = 3 };

  CActionManager();
  ~CActionManager() override;

  // 0 on success; the manager then keeps the action until unregisterAction.
  int registerAction(const boost::shared_ptr<CAction>& action);
  // Hands the action back (empty when unknown).
  boost::shared_ptr<CAction> unregisterAction(const QString& name);
  CAction* getAction(const QString& name) const;
  QStringList actionNames() const;

  // Runs an action as a menu choice does: pre-trigger signal, exec, post-trigger signal.
  // False when it is unknown, unavailable or disabled.
  bool triggerAction(const QString& name);
  void execute(CAction* action, bool checked);

  // Test switch: refuse registrations of these names ("*" refuses all).
  void setRefusedNames(const QSet<QString>& names) { refused_ = names; }

  // Drops every action (host shutdown).
  void clear();

signals:
  void actionRegistered(const QString& name);
  void actionUnregistered(const QString& name);

private:
  void onTriggered(bool checked);

  QMap<QString, boost::shared_ptr<CAction>> actions_;
  QStringList order_;
  QSet<QString> refused_;
};
