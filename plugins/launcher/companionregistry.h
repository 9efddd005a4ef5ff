#pragma once
// The companion product as its installer records it in the registry's uninstall list.
#include <QString>
#include <QStringList>

namespace companion {

// The uninstall list's subkey names in enumeration order; empty when the list cannot be opened.
QStringList listUninstallEntries();
// Some entry's name contains the product name (case-sensitive). Reads the registry anew.
bool isCompanionInstalled();
// The installation folder the first such entry records; empty when there is none or it is unreadable.
QString findCompanionAppPath();

}  // namespace companion
