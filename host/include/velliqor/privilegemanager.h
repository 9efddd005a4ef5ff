#pragma once
// Which operations the current user may run ("tool.insertline" and the like).
#include <QSet>
#include <QString>

class CPrivilegeManager {
public:
  bool isAllowed(const QString& name) const { return !refused_.contains(name) && !refused_.contains("*"); }
  // Test and administration switch: refuse (or allow again) one name; "*" stands for all.
  void setAllowed(const QString& name, bool allowed);

private:
  QSet<QString> refused_;
};
