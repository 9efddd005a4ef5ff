#pragma once
// The entries of one folder that match a wildcard pattern ('*' any run, '?' one character) in the
// last part of a path, sorted by name. "." and ".." are entries as well, as they match.
#include <string>
#include <vector>

namespace wox::detail {

struct DirectoryEntry {
  std::string name;
  bool directory;  // following a symbolic link
  bool link;       // a symbolic link
};

std::vector<DirectoryEntry> findEntries(const std::string& pattern);

bool wildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace wox::detail
