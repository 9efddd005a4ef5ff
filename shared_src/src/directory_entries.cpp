/*
 * Lists the entries of one folder whose names match a wildcard pattern. findEntries splits the
 * pattern at its last slash. If the last part has no wildcard, it looks up that one entry
 * directly; otherwise it reads the folder, filters the names through wildcardMatch and sorts what
 * is left. entryOf supplies the type flags and rejects an entry that lstat can't examine.
 */
#include "directory_entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "utf8.h"

namespace wox::detail {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool entryOf(const std::string& path, const std::string& name, DirectoryEntry& entry) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  entry.name = name;
  entry.link = S_ISLNK(st.st_mode);
  // lstat describes the link itself, so a link needs a second call that follows it. A dangling
  // link fails there and stays listed with directory false.
  entry.directory = S_ISDIR(st.st_mode) || (entry.link && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  return true;
}

}  // namespace

bool wildcardMatch(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string::npos, starN = 0;  // where to resume after the last '*'
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += characterLength(name.c_str(), n, name.size());
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      // On a mismatch the last '*' swallows one more character and matching resumes behind it.
      // With "*.txt" and "a.b.txt", the first '.' matches but 't' fails on 'b', so the star grows
      // until it covers "a.b".
      p = starP + 1;
      n = starN += characterLength(name.c_str(), starN, name.size());
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<DirectoryEntry> findEntries(const std::string& pattern) {
  const std::size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::vector<DirectoryEntry> entries;
  // An empty pattern or one ending in '/' has no last part to match.
  if (last.empty()) return entries;
  if (last.find_first_of("*?") == std::string::npos) {
    DirectoryEntry entry;
    if (entryOf(pattern, last, entry)) entries.push_back(entry);
    return entries;
  }
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return entries;
  while (const dirent* item = readdir(dir.get())) {
    const std::string name = item->d_name;
    DirectoryEntry entry;
    if (wildcardMatch(last, name) && entryOf(folder + name, name, entry)) entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace wox::detail
