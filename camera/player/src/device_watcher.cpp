/*
 * Turns folder changes under a device root into one posted device-change message per burst. Each
 * change first refreshes the set of watched folders, then restarts a single-shot timer, whose
 * timeout posts to the window. The constructor watches without announcing what is already there.
 */
#include "device_watcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "camdriver/device_root.h"
#include "memo_logic.h"

namespace memo {

DeviceWatcher::DeviceWatcher(HWND window, const QString& root)
    : window_(window), root_(root.isEmpty() ? QString::fromStdString(camdriver::deviceRoot()) : root) {
  settle_.setSingleShot(true);
  settle_.setInterval(kDeviceSettleMs);
  connect(&settle_, &QTimer::timeout, this, &DeviceWatcher::announce);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &DeviceWatcher::onChanged);
  watchTree();
}

void DeviceWatcher::watchTree() {
  QStringList folders;
  QString existing = root_;
  // While the root is missing, its nearest existing ancestor is watched, so that creating the next
  // folder down brings the watch closer.
  while (!existing.isEmpty() && !QFileInfo(existing).isDir()) {
    const QString parent = QFileInfo(existing).path();
    if (parent == existing) break;
    existing = parent;
  }
  folders << existing;
  if (existing == root_) {
    // Interface classes below the root, their device instances below them.
    QDirIterator it(root_, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString folder = it.next();
      // Slashes after the root give the depth: "/a/b" has 2 and is kept, "/a/b/c" has 3 and is
      // not.
      if (folder.mid(root_.size()).count('/') <= 2) folders << folder;
    }
  }
  const QStringList watched = watcher_.directories();
  for (const QString& folder : watched)
    if (!folders.contains(folder)) watcher_.removePath(folder);
  for (const QString& folder : folders)
    if (!watched.contains(folder)) watcher_.addPath(folder);
}

void DeviceWatcher::onChanged() {
  watchTree();
  settle_.start();
}

void DeviceWatcher::announce() { PostMessageA(window_, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); }

}  // namespace memo
