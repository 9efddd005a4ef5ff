#pragma once
// The runtime folder's path as the environment chooses it, without creating the folder.
#include <string>

namespace winsys {

std::string chosenRuntimePath();

}  // namespace winsys
