#pragma once
// Registers the camera control with the object registry when the plug-in package is installed, and
// unregisters it when the package is removed, by running the registration tool on it.
#include <QString>
#include <QStringList>
#include <functional>

extern const char kControlFile[];
extern const char kInstallScript[];
extern const char kUninstallScript[];
extern const char kPackageSetupScript[];
extern const char kPackageUninstallScript[];

// Runs a program from its argument vector. wait: answers its exit code (-1 when it could not start
// or run); otherwise answers 0 once it started, -1 when it did not.
using CommandRunner = std::function<int(const QStringList& argv, bool wait)>;
int runCommand(const QStringList& argv, bool wait);

// Replaces the way commands run while alive.
class ScopedCommandRunner {
public:
  explicit ScopedCommandRunner(CommandRunner runner);
  ~ScopedCommandRunner();
  ScopedCommandRunner(const ScopedCommandRunner&) = delete;
  ScopedCommandRunner& operator=(const ScopedCommandRunner&) = delete;

private:
  CommandRunner previous_;
};

// The three lines of each registration script for the player folder, joined by CR LF; empty when
// the folder path cannot stand in a script (a line break or another control character in it).
QString installScriptText(const QString& folderPath);
QString uninstallScriptText(const QString& folderPath);

void writeRegistrationScripts();
void installControl();
void uninstallControl();
