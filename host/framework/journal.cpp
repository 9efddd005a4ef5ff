/*
 * Keeps one list of text entries for the whole process, which record() extends while enabled;
 * switching it off keeps the entries, and clear() empties them without touching the switch.
 */
#include "velliqor/journal.h"

namespace {
struct Journal {
  bool enabled = false;
  QStringList entries;
};
Journal& journal() {
  static Journal value;
  return value;
}
}  // namespace

void CHostJournal::setEnabled(bool on) { journal().enabled = on; }
bool CHostJournal::isEnabled() { return journal().enabled; }
void CHostJournal::record(const QString& entry) {
  if (journal().enabled) journal().entries.append(entry);
}
QStringList CHostJournal::entries() { return journal().entries; }
void CHostJournal::clear() { journal().entries.clear(); }
