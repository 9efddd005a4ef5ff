/*
 * Numbers waiting names upwards from 1 and gives each back at most once, because taking a name
 * erases its entry.
 */
#include "pending_names.h"

namespace memo {

LPARAM PendingNames::add(std::string name) {
  const LPARAM number = ++last_;
  names_.emplace(number, std::move(name));
  return number;
}

std::optional<std::string> PendingNames::take(LPARAM number) {
  const auto found = names_.find(number);
  if (found == names_.end()) return std::nullopt;
  std::string name = std::move(found->second);
  names_.erase(found);
  return name;
}

}  // namespace memo
