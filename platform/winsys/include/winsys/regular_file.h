#pragma once
// Files of the user that programs read on their own (settings): only regular files are opened. A named
// pipe would block the opener until someone writes, a device may never end, a folder holds no text.
#include <cstddef>
#include <string>

#include "winsys/unique_fd.h"

namespace winsys {

enum class FileKind {
  Missing,  // nothing there (or a link to nothing)
  Regular,  // a regular file, possibly behind links
  Other,    // a pipe, a device, a socket, a folder, or what cannot be looked at
};

// What stands at path, links followed. Never opens it.
FileKind fileKind(const std::string& path);

enum class OpenResult { Missing, Opened, Refused, Failed };

// Opens path for reading when it is a regular file (links followed), without ever blocking on what
// else may stand there, also when the entry is swapped between the look and the open. fd is left
// closed unless the result is Opened.
OpenResult openRegularFile(const std::string& path, UniqueFd& fd);

enum class ReadResult { Missing, Read, Refused, TooLarge, Failed };

// Reads the whole file into out when it is a regular file of at most maxBytes; never blocks on anything
// else. out is left empty unless the result is Read.
ReadResult readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// Puts a file holding content in the place of path (of the file a link leads to, so that the link
// stays): written beside it as path + ".XXXXXX" and renamed over it, so that readers find the old file
// or the new one, whole. The writer holds a lock on its temporary file from its creation to the
// rename; the temporary files of the same name that earlier writers left when they were killed are
// removed first. False when nothing was replaced (the old file is then as it was).
bool replaceRegularFile(const std::string& path, const std::string& content);

// Removes path + ".XXXXXX" files that no living writer holds; returns how many. A file only just made
// is left too: its writer may be between creating and locking it.
int removeStaleTemporaryFiles(const std::string& path);

}  // namespace winsys
