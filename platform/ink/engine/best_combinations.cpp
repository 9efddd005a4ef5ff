#include "best_combinations.h"

#include <algorithm>
#include <queue>
#include <utility>

namespace ink {

namespace {

// A combination found, told by the one step that leads to it from an earlier one: it holds no list of
// its own, so that the search takes memory by the number of combinations, not by their length.
// Positions are counted in the order `ranked` (rising cost of their first step away from the cheapest
// choice); `last` is the highest of them that has left its cheapest choice.
struct Found {
  double sum = 0;
  size_t parent = 0;
  size_t last = 0;
  size_t choice = 0;  // the choice at `last`
  bool cleared = false;  // the step moved `last` on from the position before, back to its cheapest
};

constexpr size_t kRoot = static_cast<size_t>(-1);

}  // namespace

// Every combination but the cheapest one has exactly one parent, one step cheaper or as cheap: at its
// highest position that left its cheapest choice, one choice back when that is beyond the second; at
// the second, that position back to its cheapest and, when the position before is at its cheapest, the
// position before at its second. So each combination is found once, from its parent, and a child never
// costs less than its parent: the cheapest open one is the next answer.
std::vector<std::vector<size_t>> bestCombinations(const std::vector<std::vector<double>>& costs, size_t limit) {
  std::vector<std::vector<size_t>> result;
  if (costs.empty() || limit == 0) return result;
  for (const auto& choices : costs) {
    if (choices.empty()) return result;
  }
  std::vector<size_t> ranked;  // the positions with more than one choice
  for (size_t p = 0; p < costs.size(); ++p) {
    if (costs[p].size() > 1) ranked.push_back(p);
  }
  const auto firstStep = [&](size_t r) { return costs[ranked[r]][1] - costs[ranked[r]][0]; };
  std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) { return costs[a][1] - costs[a][0] < costs[b][1] - costs[b][0]; });
  const auto stepCost = [&](size_t r, size_t choice) { return costs[ranked[r]][choice] - costs[ranked[r]][choice - 1]; };

  std::vector<Found> found;
  // The open combinations, by sum and then in the order found.
  using Open = std::pair<double, size_t>;
  std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
  const auto add = [&](Found next) {
    found.push_back(next);
    open.push({next.sum, found.size() - 1});
  };
  double cheapest = 0;
  for (const auto& choices : costs) cheapest += choices[0];
  found.push_back({cheapest, kRoot, 0, 0, false});
  open.push({cheapest, 0});

  std::vector<size_t> pick(costs.size(), 0);
  while (!open.empty() && result.size() < limit) {
    const size_t at = open.top().second;
    open.pop();
    const Found current = found[at];
    // Its choices: the steps back to the cheapest combination, the latest step first.
    std::fill(pick.begin(), pick.end(), 0);
    std::vector<bool> set(ranked.size(), false);
    for (size_t f = at; f != 0; f = found[f].parent) {
      const Found& step = found[f];
      if (!set[step.last]) pick[ranked[step.last]] = step.choice, set[step.last] = true;
      if (step.cleared && !set[step.last - 1]) pick[ranked[step.last - 1]] = 0, set[step.last - 1] = true;
    }
    result.push_back(pick);

    if (at == 0) {
      if (!ranked.empty()) add({current.sum + firstStep(0), at, 0, 1, false});
      continue;
    }
    const size_t r = current.last;
    if (current.choice + 1 < costs[ranked[r]].size()) add({current.sum + stepCost(r, current.choice + 1), at, r, current.choice + 1, false});
    if (r + 1 < ranked.size()) {
      add({current.sum + firstStep(r + 1), at, r + 1, 1, false});
      if (current.choice == 1) add({current.sum - firstStep(r) + firstStep(r + 1), at, r + 1, 1, true});
    }
  }
  return result;
}

}  // namespace ink
