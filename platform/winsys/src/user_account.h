#pragma once
// The effective user's entry in the user database.
#include <string>

namespace winsys::detail {

struct UserAccount {
  std::string name;
  std::string home;
};

bool currentUserAccount(UserAccount& account);

}  // namespace winsys::detail
