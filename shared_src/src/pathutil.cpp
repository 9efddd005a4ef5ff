/*
 * Paths are taken apart and joined here with '/' as the separator. The splitting functions rest on
 * findLastChar, which steps over whole characters so that a byte inside a multi-byte one is never
 * taken for a slash or dot. Relative paths are resolved against the directory of the running
 * module, not the current directory.
 */
#include "wox/pathutil.h"

#include <cstring>

#include "utf8.h"
#include "winsys/errors.h"
#include "wox/exception.h"

namespace wox {
namespace {

// Linux paths may be much longer than the 260 characters of the original buffers.
constexpr std::size_t kPathBuffer = 4096;

// Calls visit(index) for every single-byte character before the first NUL; stops when it says so.
template <class Visit>
void forEachSingleByte(const std::string& text, char c, Visit visit) {
  const std::size_t end = std::strlen(text.c_str());
  // The terminator counts as found at the end, as with strchr, so searching "abc" for NUL gives 3.
  if (c == '\0') {
    visit(end);
    return;
  }
  for (std::size_t i = 0; i < end;) {
    const std::size_t length = detail::characterLength(text.c_str(), i, end);
    if (length == 1 && text[i] == c && !visit(i)) return;
    i += length;
  }
}

struct PathPieces {
  std::string directory;  // with its trailing '/'
  std::string name;
  std::string extension;  // with its dot
};

// "/a/b.tar.gz" gives "/a/", "b.tar" and ".gz". Without a slash findLastChar returns -1, so slash
// + 1 is 0 and the directory stays empty. The dot is sought in the file part only, since a
// directory name may hold one too.
PathPieces piecesOf(const std::string& path) {
  PathPieces pieces;
  const int slash = findLastChar(path, '/');
  pieces.directory = path.substr(0, static_cast<std::size_t>(slash + 1));
  const std::string file = path.substr(static_cast<std::size_t>(slash + 1));
  const int dot = findLastChar(file, '.');
  pieces.name = dot < 0 ? file : file.substr(0, static_cast<std::size_t>(dot));
  pieces.extension = dot < 0 ? std::string() : file.substr(static_cast<std::size_t>(dot));
  return pieces;
}

}  // namespace

int findChar(const std::string& text, char c) {
  int found = -1;
  forEachSingleByte(text, c, [&](std::size_t i) {
    found = static_cast<int>(i);
    return false;
  });
  return found;
}

int findLastChar(const std::string& text, char c) {
  int found = -1;
  forEachSingleByte(text, c, [&](std::size_t i) {
    found = static_cast<int>(i);
    return true;
  });
  return found;
}

std::string getFileTitle(const std::string& path) { return piecesOf(path).name; }

void splitPath(const std::string& path, std::string* directory, std::string* file) {
  const PathPieces pieces = piecesOf(path);
  if (directory) *directory = pieces.directory;
  if (file) *file = pieces.name + pieces.extension;
}

std::string getModuleDirectory() {
  std::string path;
  // The error code can be ignored: a failure leaves path empty, so no slash is found and the
  // exception below follows.
  getModuleFileName(nullptr, path);
  const int slash = findLastChar(path, '/');
  if (slash < 0) throw Exception("Failed to get module path.");
  return path.substr(0, static_cast<std::size_t>(slash));
}

std::string resolvePath(const std::string& path) {
  if (path.empty()) return getModuleDirectory();
  if (path[0] == '/') return path;
  return getModuleDirectory() + "/" + path;
}

// Each extension needs its dot and a closing ';', and text after the last ';' is not taken.
// ".png;.jpg;" becomes "*.png;*.jpg|*.png;*.jpg||", the list serving as both label and pattern.
std::string makeFileFilter(const std::string& extensions) {
  std::string list;
  std::size_t start = 0;
  for (std::size_t end; (end = extensions.find(';', start)) != std::string::npos; start = end + 1) {
    const std::string item = extensions.substr(start, end - start);
    if (item.size() < 2 || item[0] != '.') continue;
    if (!list.empty()) list += ';';
    list += "*." + item.substr(1);
  }
  return list + "|" + list + "||";
}

// Neither output may be the string passed as path, because both are cleared before it is read. A
// path without a slash, or "/" alone, gives -1 and leaves them empty.
int splitDirectory(const std::string& path, std::string* directory, std::string* name) {
  if (directory) directory->clear();
  if (name) name->clear();
  const int slash = findLastChar(path, '/');
  if (slash < 0 || path == "/") return -1;
  const auto at = static_cast<std::size_t>(slash);
  // The slash is dropped except for the root: "/a/b" gives "/a", but "/b" gives "/".
  if (directory) *directory = path.substr(0, at == 0 ? 1 : at);
  if (name) *name = path.substr(at + 1);
  return 0;
}

// Unlike piecesOf, this leaves the dot out of the extension: "/a/b.txt" gives "/a", "b.txt", "b"
// and "txt". The result is 0 even where splitDirectory finds nothing to split.
int splitPathParts(const std::string& path, std::string* directory, std::string* name, std::string* baseName,
                   std::string* extension) {
  std::string file;
  splitDirectory(path, directory, &file);
  if (name) *name = file;
  const int dot = findLastChar(file, '.');
  if (baseName) *baseName = dot < 0 ? file : file.substr(0, static_cast<std::size_t>(dot));
  if (extension) *extension = dot < 0 ? std::string() : file.substr(static_cast<std::size_t>(dot) + 1);
  return 0;
}

// A positive result is the system's error code, and -1 comes from splitDirectory.
int splitModulePath(std::string* directory, std::string* name) {
  std::string path;
  if (const DWORD error = getModuleFileName(nullptr, path)) return static_cast<int>(error);
  return splitDirectory(path, directory, name);
}

DWORD getModuleFileName(HINSTANCE module, std::string& out) {
  char buffer[kPathBuffer + 1] = {};
  const DWORD length = GetModuleFileNameA(module, buffer, sizeof buffer);
  // A cut path would name another file: a full buffer counts as a failure.
  if (length == 0 || length >= sizeof buffer) {
    out.clear();
    return length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
  }
  out.assign(buffer, length);
  return 0;
}

namespace detail {

// Stops at the first null part. One slash is taken off the front of each part and one is added
// where out lacks it, so "a/" and "/b" give "a/b", and an empty part leaves a trailing slash. The
// returned pointer belongs to out and lasts only until out changes.
const char* joinPathParts(std::string& out, const char* first, std::initializer_list<const char*> further) {
  out = first ? first : "";
  for (const char* part : further) {
    if (!part) break;
    if (out.empty() || out.back() != '/') out += '/';
    out += part[0] == '/' ? part + 1 : part;
  }
  return out.c_str();
}

}  // namespace detail
}  // namespace wox
