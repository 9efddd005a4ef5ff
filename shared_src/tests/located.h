#pragma once
// Reads back a message that carries the location of its throw.
#include <cctype>
#include <string>

namespace woxtest {

// The text after "<folders>/<sourceFile>(<line>): ", or "<not located in sourceFile>" when the
// message has no such prefix.
inline std::string textAfterLocation(const std::string& message, const std::string& sourceFile) {
  const std::string notLocated = "<not located in " + sourceFile + ">";
  const std::size_t open = message.find('(');
  if (open == std::string::npos || open < sourceFile.size()) return notLocated;
  const std::string file = message.substr(0, open);
  const bool fileMatches = file == sourceFile || (file.size() > sourceFile.size() &&
                                                  file.compare(file.size() - sourceFile.size() - 1,
                                                               std::string::npos, "/" + sourceFile) == 0);
  std::size_t end = open + 1;
  if (end < message.size() && message[end] == '-') ++end;
  const std::size_t digits = end;
  while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
  if (!fileMatches || end == digits || message.compare(end, 3, "): ") != 0) return notLocated;
  return message.substr(end + 3);
}

}  // namespace woxtest
