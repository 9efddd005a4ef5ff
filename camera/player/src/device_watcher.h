#pragma once
// Tells a window when cameras come or go: watches the folders where the camera driver lists its
// device interfaces and posts WM_DEVICECHANGE (DBT_DEVNODES_CHANGED) once a burst of changes has
// settled (a device appears as several folders and sockets).
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include "winsys/window.h"

namespace memo {

constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr int kDeviceSettleMs = 100;

class DeviceWatcher : public QObject {
  Q_OBJECT
public:
  // root: the device root (the driver's by default).
  explicit DeviceWatcher(HWND window, const QString& root = QString());

private:
  void onChanged();
  void announce();
  // Watches the root (or, while it is missing, the nearest folder above it) and every folder below.
  void watchTree();

  HWND window_;
  QString root_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
};

}  // namespace memo
