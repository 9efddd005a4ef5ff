#pragma once
// The bytes of a script cut into commands as they arrive. Every byte is looked at once: the part of
// a line already searched is not searched again when more comes. A line is checked whole before it
// becomes commands; a line longer than the bound is refused as soon as it passes it, and its rest is
// dropped as it streams in, never kept.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>

// A command of the script, or a line that was refused before it became commands.
struct ScriptCommand {
  QString text;
  QString refusal;  // why the line was refused; empty for a command
  bool refused() const { return !refusal.isEmpty(); }
};

// Commands separated by ';' or line ends; empty ones are dropped.
QList<ScriptCommand> scriptCommands(const QString& text);

class CScriptInput {
public:
  static constexpr int kMaxLineBytes = 1 << 20;
  explicit CScriptInput(int maxLineBytes = kMaxLineBytes);

  // The commands of the lines these bytes complete, and the refusals, in their order.
  QList<ScriptCommand> take(const char* bytes, std::size_t count);
  // The input ended: a last line without its line end counts all the same.
  QList<ScriptCommand> finish();
  // Bytes of the unfinished line that are kept (never more than the bound).
  int pendingBytes() const { return pending_.size(); }

private:
  void completeLine(QList<ScriptCommand>& commands);

  int maxLineBytes_;
  QByteArray pending_;
  bool overlong_ = false;  // the line under way passed the bound: refused, the rest is dropped
};
