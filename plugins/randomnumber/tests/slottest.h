#pragma once
// Helpers of the random-number tests: modal error boxes answered and recorded, the settings file.
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>

// While it lives, every modal message box that runs is recorded and closed at once.
class ModalBoxCatcher {
public:
  struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    Qt::WindowFlags flags;
    bool hasParent;
  };
  ModalBoxCatcher();
  QList<Box> boxes;

private:
  QTimer timer_;
};

QString readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& content);
// The settings file of the random-number tool in this test's private folders.
QString settingsFile();
