/*
 * Prepares what the launcher tests need: uninstall entries, a temporary installation folder and a
 * pipe for the started program's report. The program inherits the pipe's write end and learns its
 * number from the environment, so a LauncherReport has to exist before the start. await then
 * collects the text up to its end mark.
 */
#include "companion_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <string>

#include "winsys/registry_key.h"

namespace {
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
}  // namespace

void clearUninstallList() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey); }

void addUninstallEntry(const QString& entry, const QString& folder) {
  winsys::RegistryKey key;
  const std::string path = std::string(kUninstallKey) + "\\" + entry.toStdString();
  if (winsys::RegistryKey::create(HKEY_LOCAL_MACHINE, path, key) != ERROR_SUCCESS) return;
  // An empty but non-null folder still writes a value, an empty one.
  if (!folder.isNull()) key.writeString("Inno Setup: App Path", folder.toStdString());
}

CompanionInstall::CompanionInstall(bool withLauncher)
    : folder_(top_.path() + QStringLiteral("/Dravelin QM-R5 (x86) 'a' \"b\" $HOME;&|")) {
  QDir().mkpath(folder_ + "/bin");
  if (withLauncher) {
    const QString fake = QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/launchertest/sidelauncher_fake_companion";
    QFile::copy(fake, program());
  }
}

LauncherReport::LauncherReport() {
  // The write end goes to the started program (no close-on-exec); the read end stays here.
  if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  fcntl(fds_[0], F_SETFD, FD_CLOEXEC);
  qputenv("ZAMO_FAKE_COMPANION_FD", QByteArray::number(fds_[1]));
}

LauncherReport::~LauncherReport() {
  qunsetenv("ZAMO_FAKE_COMPANION_FD");
  for (int fd : fds_)
    if (fd >= 0) close(fd);
}

QStringList LauncherReport::await(int timeoutMs) {
  std::string data;
  QElapsedTimer elapsed;
  elapsed.start();
  // This process holds the write end open too, so end of file cannot signal a finished report; the
  // end mark does. Data may arrive in several reads, so the tail of everything collected is
  // compared.
  while (data.size() < 4 || data.compare(data.size() - 4, 4, "end\n") != 0) {
    // The limit covers the whole report: after 5000 of 20000 ms, the next poll waits at most
    // 15000.
    const qint64 left = timeoutMs - elapsed.elapsed();
    if (left <= 0) return {};
    pollfd wait{fds_[0], POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left)) <= 0) return {};
    char buffer[512];
    const ssize_t n = read(fds_[0], buffer, sizeof buffer);
    if (n <= 0) return {};
    data.append(buffer, static_cast<size_t>(n));
  }
  QStringList lines = QString::fromStdString(data).split('\n');
  // "a\nb\nend\n" splits into "a", "b", "end" and an empty string, so two removals leave the
  // arguments.
  lines.removeLast();  // after the final line feed
  lines.removeLast();  // "end"
  return lines;
}
