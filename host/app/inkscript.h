#pragma once
// Script commands of freehand ink and its conversion into text:
//   wait-ink <n>   go on once the shown page holds n ink strokes (a person writing them); fails
//                  after 60 s
//   ink <file>     write the file's strokes with the handwriting pen (inkfile.h); a file that gives
//                  no ink fails with the reason
//   recognize      ask for recognition as the menu does; prints "candidates" and the candidates
//                  offered, separated by tabs
//   components     prints the shown page's components, one line each: "component", the type and,
//                  for a text, its text
#include <QElapsedTimer>
#include <QString>

class CInkScriptCommands {
public:
  static bool handles(const QString& verb);
  // False when the command failed; failure then tells why where there is more to say than that.
  bool run(const QString& verb, const QString& argument, QString& failure);
  // True while a wait-ink command has to wait on.
  bool isWaiting(const QString& command);

private:
  QElapsedTimer waiting_;
};
