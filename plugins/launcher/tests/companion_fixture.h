#pragma once
// Registry entries and installation folders of the companion product for the launcher's tests, and
// the report of a started stand-in launcher.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Removes the whole uninstall list.
void clearUninstallList();
// Writes HKLM\...\Uninstall\<entry>, with the installation folder value when folder is not null.
void addUninstallEntry(const QString& entry, const QString& folder = QString());

// A temporary installation folder whose name holds blanks and shell characters; with a stand-in
// launcher at bin/launcher when `withLauncher`.
class CompanionInstall {
public:
  explicit CompanionInstall(bool withLauncher = true);
  QString folder() const { return folder_; }
  QString program() const { return folder_ + "/bin/launcher"; }

private:
  QTemporaryDir top_;
  QString folder_;
};

// Collects what a started stand-in launcher reports: its argv. Only one report is awaited.
class LauncherReport {
public:
  LauncherReport();
  ~LauncherReport();
  LauncherReport(const LauncherReport&) = delete;
  LauncherReport& operator=(const LauncherReport&) = delete;
  // The argv of the started program; empty when nothing came within the time limit.
  QStringList await(int timeoutMs = 20000);

private:
  int fds_[2];
};
