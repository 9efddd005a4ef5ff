#pragma once
// Board tools (pen, highlighter, handwriting pen, eraser, selection) and the active-tool switch.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class CTool {
public:
  // label: the tool's name for the user, in English; the name itself when empty.
  CTool(const QString& name, bool penTool, const QString& label = QString());
  QString getName() const { return name_; }
  // The label in the user's language.
  QString getLabelText() const;
  bool isPenTool() const { return penTool_; }
  // "linewidth" (double, pixels), "linestyle" (int, Qt::PenStyle), "pencolor" (colour name).
  QVariant getToolProperty(const QString& name) const { return properties_.value(name); }
  void setToolProperty(const QString& name, const QVariant& value) { properties_[name] = value; }

private:
  QString name_;
  QString label_;
  bool penTool_;
  QVariantMap properties_;
};

class CToolManager : public QObject {
  Q_OBJECT
public:
  CToolManager();
  ~CToolManager() override;

  CTool* getActiveTool() const { return active_; }
  // False for an unknown name. Emits signalToolChanged of the control signal source on a change.
  bool setActiveTool(const QString& name);
  // The pen tool the user chose last (the pen until another pen tool was chosen).
  CTool* getRecentlyUsedPenTool() const { return recentPen_; }
  CTool* getTool(const QString& name) const;
  QStringList toolNames() const;

private:
  std::vector<std::unique_ptr<CTool>> tools_;
  CTool* active_ = nullptr;
  CTool* recentPen_ = nullptr;
};
