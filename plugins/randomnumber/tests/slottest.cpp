/*
 * Lets tests run code that opens blocking message boxes: a zero-interval timer fires inside the
 * box's own event loop, notes what the box shows and ends it. Small file helpers set up and read
 * back test data.
 */
#include "slottest.h"

#include <QApplication>
#include <QFile>

#include "slotsettings.h"

ModalBoxCatcher::ModalBoxCatcher() {
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // Copied before done(), which may end the box's life.
    boxes.append({box->windowTitle(), box->text(), box->icon(), box->windowFlags(), box->parentWidget() != nullptr});
    box->done(0);
  });
  timer_.start();
}

QString readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write test file");
  file.write(content);
}

QString settingsFile() { return settingsFilePath(); }
