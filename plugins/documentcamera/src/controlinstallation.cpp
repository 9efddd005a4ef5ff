/*
 * Registers or unregisters the control file in the player folder by running the registration tool
 * on it. On system version 5.1 the tool is started without waiting and no script is involved.
 * Elsewhere installControl writes both scripts first, and each operation goes on only if its own
 * script exists in the folder. The tool is run through runner(), which a ScopedCommandRunner can
 * redirect.
 */
#include "controlinstallation.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <string>
#include <vector>

#include "packagepaths.h"
#include "winsys/handles.h"
#include "winsys/process.h"
#include "winsys/version.h"

const char kControlFile[] = "ZM_ZozivoravIvu.so";
const char kInstallScript[] = "newinst.vbs";
const char kUninstallScript[] = "newuninst.vbs";
const char kPackageSetupScript[] = "setupzamo.vbs";
const char kPackageUninstallScript[] = "uninstallzamo.vbs";

namespace {

const char kPiece1[] = "Set WSHShell = CreateObject(\"Shell.Application\")";
const char kPiece2[] = "WSHShell.NameSpace(\"";
const char kPiece3[] = "\")";
const char kPiece4[] = "WSHShell.ShellExecute  \"regsvr32.exe\", \"/S ";
const char kPiece5[] = "WSHShell.ShellExecute \"regsvr32.exe\", \"/u /s ";
const char kPiece6[] = "\\ZM_ZozivoravIvu.ocx\",\"\",\"runas\",1";

// Returns a reference, so that ScopedCommandRunner can assign a replacement through it. The static
// is set to runCommand on first use.
CommandRunner& runner() {
  static CommandRunner current = runCommand;
  return current;
}

// The older system version that registers directly, without the scripts.
bool registersDirectly() {
  const winsys::SystemVersion version = winsys::systemVersion();
  // Both numbers must match: 5.0, 5.2 and 6.1 all take the way with the scripts.
  return version.major == 5 && version.minor == 1;
}

// A path that can go into a script line and onto a command line as one argument.
bool isUsablePath(const QString& path) {
  // An empty path counts as relative and is refused here too.
  if (!QDir::isAbsolutePath(path)) return false;
  // Refuses CR and LF among others, since either would end the script line in the middle of its
  // string literal.
  for (const QChar c : path)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

// Inside a script's string literal a double quote is written twice.
QString scriptLiteral(const QString& text) {
  // The text a"b becomes a""b.
  QString quoted = text;
  return quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
}

// registerPiece decides between registering and unregistering; the rest is the same. For the
// folder /opt/cam the second line reads WSHShell.NameSpace("/opt/cam"). An unusable folder gives
// an empty string, which writeRegistrationScripts tests for.
QString scriptText(const QString& folderPath, const char* registerPiece) {
  if (!isUsablePath(folderPath)) return QString();
  const QString folder = scriptLiteral(folderPath);
  return QLatin1String(kPiece1) + QStringLiteral("\r\n") + QLatin1String(kPiece2) + folder + QLatin1String(kPiece3) +
         QStringLiteral("\r\n") + QLatin1String(registerPiece) + folder + QLatin1String(kPiece6);
}

void writeScript(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  // Declared after the file and so destroyed before it: the stream flushes its buffer while the
  // file is still open.
  QTextStream out(&file);
  out << text;
}

// The registration tool with its options and the control; empty when the tool or a usable control
// path is missing.
QStringList registrationCommand(const QStringList& options) {
  const QString tool = zamopaths::findRegistrationTool();
  const QString control = zamopaths::playerFolder() + QLatin1Char('/') + QLatin1String(kControlFile);
  if (tool.isEmpty() || !isUsablePath(control)) return QStringList();
  // The order is tool, options, control. The control path stays a single element even with spaces
  // in it.
  return QStringList{tool} + options + QStringList{control};
}

}  // namespace

int runCommand(const QStringList& argv, bool wait) {
  std::vector<std::string> arguments;
  for (const QString& argument : argv) arguments.push_back(argument.toLocal8Bit().toStdString());
  // An empty argument list starts nothing and ends in the same -1 as a failed start.
  HANDLE process = arguments.empty() ? nullptr : winsys::startProcess(arguments);
  if (!process) return -1;
  int result = 0;
  if (wait) {
    // Stays or becomes -1 when the wait or the exit code query fails, so a caller sees one failure
    // value for a program that could not be followed to its end.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
      code = static_cast<DWORD>(-1);
    result = static_cast<int>(code);
  }
  // Gives up only the handle; a program that was not waited for keeps running.
  CloseHandle(process);
  return result;
}

// Saves the runner in force, not the default one, so nested replacements unwind correctly when
// destroyed in reverse order.
ScopedCommandRunner::ScopedCommandRunner(CommandRunner replacement) : previous_(runner()) {
  runner() = std::move(replacement);
}

ScopedCommandRunner::~ScopedCommandRunner() { runner() = previous_; }

QString installScriptText(const QString& folderPath) { return scriptText(folderPath, kPiece4); }
QString uninstallScriptText(const QString& folderPath) { return scriptText(folderPath, kPiece5); }

void writeRegistrationScripts() {
  const QString folder = zamopaths::playerFolder();
  const QString install = installScriptText(folder);
  const QString uninstall = uninstallScriptText(folder);
  // Writes both scripts or neither.
  if (install.isEmpty() || uninstall.isEmpty()) return;
  writeScript(folder + QLatin1Char('/') + QLatin1String(kInstallScript), install);
  writeScript(folder + QLatin1Char('/') + QLatin1String(kUninstallScript), uninstall);
}

// The scripts are written for the record; the registration itself runs the tool directly, as the
// script would have it run, and waits for it.
void installControl() {
  const QDir folder(zamopaths::playerFolder());
  if (registersDirectly()) {
    const QStringList command = registrationCommand({QStringLiteral("/s")});
    if (!command.isEmpty()) runner()(command, false);
    return;
  }
  writeRegistrationScripts();
  // writeScript reports no failure, so the file's existence is tested instead. A script left by an
  // earlier run passes as well.
  if (!folder.exists(QLatin1String(kInstallScript))) return;
  const QStringList command = registrationCommand({QStringLiteral("/S")});
  // Stops without logging when there is nothing to run or the tool's exit code is not 0.
  if (command.isEmpty() || runner()(command, true) != 0) return;
  qDebug() << "Date:" << QDate::currentDate();
  qDebug() << "install" << command.join(QLatin1Char(' '));
  qDebug() << "QProcess::startDetached" << false;
}

void uninstallControl() {
  const QString folderPath = zamopaths::playerFolder();
  const QDir folder(folderPath);
  if (registersDirectly()) {
    const QStringList command = registrationCommand({QStringLiteral("/s"), QStringLiteral("/u")});
    if (!command.isEmpty()) runner()(command, false);
    return;
  }
  // Nothing is written here: the script must be there from an earlier writeRegistrationScripts, or
  // the tool is not run.
  if (!folder.exists() || !folder.exists(QLatin1String(kUninstallScript))) return;
  const QStringList command = registrationCommand({QStringLiteral("/u"), QStringLiteral("/s")});
  if (command.isEmpty() || runner()(command, true) != 0) return;
  qDebug() << "Date:" << QDate::currentDate();
  qDebug() << "uninstall:" << command.join(QLatin1Char(' '));
  qDebug() << "workpath:" << folderPath;
  qDebug() << "QProcess::startDetached:" << false;
}
