/*
 * Splits a command line into the program name and its arguments by the Windows quoting rules. The
 * name is read first, with backslashes taken literally; the remaining text goes through a loop in
 * which backslashes can escape quotes. The result has at least one element, an empty name for an
 * empty line.
 */
#include "winsys/process.h"

namespace winsys {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitProgramCommandLine(const std::string& commandLine) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();

  // The program name.
  std::string program;
  if (i < n && commandLine[i] == '"') {
    const std::size_t close = commandLine.find('"', i + 1);
    const std::size_t end = close == std::string::npos ? n : close;
    program = commandLine.substr(i + 1, end - i - 1);
    i = close == std::string::npos ? n : close + 1;
  } else {
    while (i < n && !isBlank(commandLine[i])) program += commandLine[i++];
  }
  arguments.push_back(program);

  while (true) {
    while (i < n && isBlank(commandLine[i])) ++i;
    if (i >= n) break;
    std::string argument;
    bool quoted = false;
    while (i < n && (quoted || !isBlank(commandLine[i]))) {
      std::size_t backslashes = 0;
      while (i < n && commandLine[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < n && commandLine[i] == '"') {
        // Each pair of backslashes before a quote gives one, and an odd one makes the quote
        // literal: \\\" becomes \".
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
          ++i;
        } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          // A doubled quote inside quotes gives one quote and the quoted part goes on.
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.append(backslashes, '\\');
        if (i < n && (quoted || !isBlank(commandLine[i]))) argument += commandLine[i++];
      }
    }
    // Pushed even when empty, so "" counts as an argument.
    arguments.push_back(argument);
  }
  return arguments;
}

}  // namespace winsys
