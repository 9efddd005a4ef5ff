#pragma once
// The combinations of one choice per position with the smallest total cost, cheapest first.
#include <cstddef>
#include <vector>

namespace ink {

// costs[p] holds the costs of position p's choices in ascending order. Answers at most limit
// combinations (each the chosen index per position), by ascending sum; ties in the order of discovery.
// No positions, or a position without choices: nothing.
std::vector<std::vector<size_t>> bestCombinations(const std::vector<std::vector<double>>& costs, size_t limit);

}  // namespace ink
