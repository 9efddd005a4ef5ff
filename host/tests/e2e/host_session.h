#pragma once
// The real host run by a test: built paths, the installed plug-in package copied into the test's own
// plug-in folder, and the host's output read line by line as its script goes on.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "ink_geometry.h"

namespace hoste2e {

inline QString builtPath(const char* variable, const QString& name) {
  return QString::fromLocal8Bit(qgetenv(variable)) + '/' + name;
}

inline bool copyFolder(const QString& from, const QString& to) {
  if (!QDir().mkpath(to)) return false;
  QDirIterator files(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    const QString target = to + '/' + QDir(from).relativeFilePath(path);
    if (files.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target)) return false;
  }
  return true;
}

// The ink as the script's ink command reads it: one stroke with points per line. Answers the number
// of strokes written, -1 when the file cannot be written.
inline int writeInk(const ink::Strokes& strokes, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return -1;
  QTextStream out(&file);
  int written = 0;
  char number[64];
  for (const ink::Stroke& stroke : strokes) {
    if (stroke.empty()) continue;
    for (const ink::Point& p : stroke) {
      std::snprintf(number, sizeof number, "%.17g,%.17g ", p.x, p.y);
      out << number;
    }
    out << '\n';
    ++written;
  }
  return written;
}

class HostSession {
public:
  ~HostSession() { end(); }
  // Kills a host that is still running and waits until it has gone.
  void end() {
    if (host.state() != QProcess::NotRunning) {
      host.kill();
      host.waitForFinished();
    }
  }
  // The host with its plug-ins and settings below folder, running the script.
  void start(const QString& folder, const QString& script, QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    env.insert("ZAMO_PLUGIN_DIR", folder + "/plugins");
    env.insert("XDG_CONFIG_HOME", folder + "/config");
    env.insert("XDG_DATA_HOME", folder + "/data");
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(folder);
    host.start(builtPath("ZAMO_BIN_DIR", "Velliqor"), {"--script", script});
  }
  // Waits for a whole line of the host's output that starts with one of the texts; answers it (null:
  // none came in time, or the host ended).
  QString awaitLine(const QStringList& starts, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
      output += QString::fromUtf8(host.readAllStandardOutput());
      const QStringList lines = output.split('\n');
      for (int i = 0; i + 1 < lines.size(); ++i) {
        for (const QString& start : starts) {
          if (lines[i].startsWith(start)) return lines[i];
        }
      }
      if (clock.elapsed() > timeoutMs || host.state() == QProcess::NotRunning) return QString();
      host.waitForReadyRead(20);
    }
  }

  QProcess host;
  QString output;
};

}  // namespace hoste2e
