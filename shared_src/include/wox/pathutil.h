#pragma once
// Paths held in 8-bit (UTF-8) strings. The separator is '/'; searches walk whole characters, so a
// byte of a multi-byte character is never taken for a separator or a searched character.
#include <initializer_list>
#include <string>

#include "winsys/module.h"

namespace wox {

// Index of the first (last) occurrence of c, -1 when none. The search ends at the first NUL.
int findChar(const std::string& text, char c);
int findLastChar(const std::string& text, char c);

// The file-name part without its extension ("dir/name.tar.gz" gives "name.tar").
std::string getFileTitle(const std::string& path);
// directory: up to and with the last '/'; file: the name with its extension. Either may be null.
void splitPath(const std::string& path, std::string* directory, std::string* file);

// The folder of the running program. Throws Exception "Failed to get module path." when its path
// cannot be found.
std::string getModuleDirectory();
// An absolute path unchanged; empty: the program's folder; anything else below the program's folder.
std::string resolvePath(const std::string& path);

// ".mpg;.mpeg;" gives "*.mpg;*.mpeg|*.mpg;*.mpeg||": every ';'-terminated item that starts with '.'
// and has more after it; text after the last ';' is ignored.
std::string makeFileFilter(const std::string& extensions);

// Splits at the last '/': directory before it (the root "/" keeps it), name after it. Both outputs
// are emptied first; -1 for a path without '/' and for the root itself, else 0.
int splitDirectory(const std::string& path, std::string* directory, std::string* name);
// splitDirectory, then the name split at its last '.' into baseName and extension (both without the
// dot; no dot: all of it is baseName). Every output may be null; always 0.
int splitPathParts(const std::string& path, std::string* directory, std::string* name, std::string* baseName,
                   std::string* extension);
// splitDirectory of the program's own path; the module error when that path cannot be found.
int splitModulePath(std::string* directory, std::string* name);
// The module's file path (null: the program); 0 or the error.
DWORD getModuleFileName(HINSTANCE module, std::string& out);

namespace detail {
const char* joinPathParts(std::string& out, const char* first, std::initializer_list<const char*> further);
}

// out = first, then every further part after a '/' (added unless out ends with one) without the
// part's own leading '/'; the parts end at the first null. Returns out's text.
template <class... Parts>
const char* joinPath(std::string& out, const char* first, Parts... further) {
  return detail::joinPathParts(out, first, {static_cast<const char*>(further)...});
}

}  // namespace wox
