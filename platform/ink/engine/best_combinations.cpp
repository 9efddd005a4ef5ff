#include "best_combinations.h"

#include <queue>
#include <set>
#include <utility>

namespace ink {

std::vector<std::vector<size_t>> bestCombinations(const std::vector<std::vector<double>>& costs, size_t limit) {
  std::vector<std::vector<size_t>> result;
  if (costs.empty() || limit == 0) return result;
  for (const auto& choices : costs) {
    if (choices.empty()) return result;
  }
  const auto total = [&](const std::vector<size_t>& pick) {
    double sum = 0;
    for (size_t p = 0; p < pick.size(); ++p) sum += costs[p][pick[p]];
    return sum;
  };
  // Each next combination is one step from one already answered: expand from the cheapest.
  using Entry = std::pair<std::pair<double, size_t>, std::vector<size_t>>;  // (sum, discovery), pick
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  std::set<std::vector<size_t>> seen;
  size_t discovered = 0;
  std::vector<size_t> first(costs.size(), 0);
  open.push({{total(first), discovered++}, first});
  seen.insert(first);
  while (!open.empty() && result.size() < limit) {
    std::vector<size_t> pick = open.top().second;
    open.pop();
    for (size_t p = 0; p < pick.size(); ++p) {
      if (pick[p] + 1 >= costs[p].size()) continue;
      std::vector<size_t> next = pick;
      ++next[p];
      if (seen.insert(next).second) open.push({{total(next), discovered++}, next});
    }
    result.push_back(std::move(pick));
  }
  return result;
}

}  // namespace ink
