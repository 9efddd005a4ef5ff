#pragma once
// Where the registry database lives, and making its file ready before SQLite opens it.
#include <string>

namespace winsys::reg {

// Creates the missing folders above the file (mode 0700) and the file itself (mode 0600), so that
// the database is private to the user from the start. false (errno set) when that is impossible.
bool prepareDatabaseFile(const std::string& path);

}  // namespace winsys::reg
