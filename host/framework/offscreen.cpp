#include "velliqor/offscreen.h"

#include <QGuiApplication>
#include <QScreen>

class QPlatformScreen;

// Part of QtGui's platform interface, exported by the library but declared only in its private
// headers, which are not installed here.
class QWindowSystemInterface {
public:
  static void handleScreenRemoved(QPlatformScreen* screen);
};

void releaseOffscreenScreens() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) return;
  for (QScreen* screen : QGuiApplication::screens()) QWindowSystemInterface::handleScreenRemoved(screen->handle());
}
