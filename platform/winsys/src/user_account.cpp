/*
 * Looks up the effective user's name and home directory in the user database.
 */
#include "user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace winsys::detail {

bool currentUserAccount(UserAccount& account) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // A result of -1 means no stated limit; 16384 bytes serve then.
  std::vector<char> storage(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A missing entry returns 0 with found null.
  if (getpwuid_r(geteuid(), &entry, storage.data(), storage.size(), &found) != 0 || !found) return false;
  account.name = found->pw_name ? found->pw_name : "";
  account.home = found->pw_dir ? found->pw_dir : "";
  return true;
}

}  // namespace winsys::detail
