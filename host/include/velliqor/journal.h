#pragma once
// A record of the host calls that plug-ins make, for tests that check what a plug-in asked of the
// host. Off unless a test turns it on.
#include <QString>
#include <QStringList>

class CHostJournal {
public:
  static void setEnabled(bool on);
  static bool isEnabled();
  static void record(const QString& entry);
  static QStringList entries();
  static void clear();
};
