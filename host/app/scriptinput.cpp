/*
 * Cuts a script's bytes into commands. take() gathers a line in pending_ over as many calls as it
 * needs, completeLine() checks and splits it, and finish() handles an unended last line and resets
 * the state. Refusals go into the same list as commands and so keep their place.
 */
#include "scriptinput.h"

#include <QRegularExpression>
#include <cstring>
#include <string_view>

#include "winsys/utf16.h"

QList<ScriptCommand> scriptCommands(const QString& text) {
  QList<ScriptCommand> commands;
  for (QString command : text.split(QRegularExpression("[;\\n]"))) {
    command = command.trimmed();
    if (!command.isEmpty()) commands.append(ScriptCommand{command, QString()});
  }
  return commands;
}

CScriptInput::CScriptInput(int maxLineBytes) : maxLineBytes_(maxLineBytes) {}

QList<ScriptCommand> CScriptInput::take(const char* bytes, std::size_t count) {
  QList<ScriptCommand> commands;
  const char* const end = bytes + count;
  while (bytes < end) {
    const auto* newline = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes)));
    const char* stop = newline ? newline : end;
    const std::size_t length = static_cast<std::size_t>(stop - bytes);
    // Compares with the room left: with a bound of 10 and 8 bytes pending, 2 more fit and 3 are
    // refused. pending_ never exceeds the bound, so the difference cannot be negative.
    if (!overlong_ && length > static_cast<std::size_t>(maxLineBytes_ - pending_.size())) {
      commands.append(ScriptCommand{QString(), QStringLiteral("bad command: the line is longer than %1 bytes").arg(maxLineBytes_)});
      pending_.clear();
      overlong_ = true;
    }
    if (!overlong_) pending_.append(bytes, static_cast<int>(length));
    if (!newline) break;
    // The refusal was reported when the bound was passed; its newline only lets the next line
    // start afresh.
    if (overlong_) overlong_ = false;
    else completeLine(commands);
    bytes = newline + 1;
  }
  return commands;
}

QList<ScriptCommand> CScriptInput::finish() {
  QList<ScriptCommand> commands;
  if (!overlong_ && !pending_.isEmpty()) completeLine(commands);
  pending_.clear();
  overlong_ = false;
  return commands;
}

void CScriptInput::completeLine(QList<ScriptCommand>& commands) {
  const std::string_view line(pending_.constData(), static_cast<std::size_t>(pending_.size()));
  // NUL is valid UTF-8, so it needs a test of its own.
  if (line.find('\0') != std::string_view::npos) {
    commands.append(ScriptCommand{QString(), QStringLiteral("bad command: the line holds a NUL byte")});
  } else if (!winsys::isUtf8(line)) {
    commands.append(ScriptCommand{QString(), QStringLiteral("bad command: the line is not UTF-8")});
  } else {
    commands += scriptCommands(QString::fromUtf8(pending_.constData(), pending_.size()));
  }
  pending_.clear();
}
