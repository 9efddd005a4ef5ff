#pragma once
// Source names that the player hands to itself through its own window. The posted message carries
// only the number under which a name waits here: its parameters come from whoever posted it, and any
// process of the user can post to the player's window.
#include <map>
#include <optional>
#include <string>

#include "winsys/types.h"

namespace memo {

class PendingNames {
public:
  // Keeps the name until it is taken; the number to post for it.
  LPARAM add(std::string name);
  // The name waiting under number, taken out; none when no name waits there.
  std::optional<std::string> take(LPARAM number);

private:
  std::map<LPARAM, std::string> names_;
  LPARAM last_ = 0;
};

}  // namespace memo
