#pragma once
// The readings of a line as a dynamic programme builds them, character by character: each reading
// points back to the one it grew from, so that a line of n characters costs memory by n and the
// readings kept at each step, never a text per reading and step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ink {

class ReadingPaths {
 public:
  struct Reading {
    size_t node = 0;
    double cost = 0;
  };

  // Steps 0 .. steps; step 0 holds the empty reading at no cost.
  explicit ReadingPaths(size_t steps);

  // Offers at step `to` the reading `from` followed by c (after a blank when space is set; two
  // apostrophes in a row become a double quote) at the given total cost.
  void offer(size_t to, const Reading& from, bool space, char16_t c, double cost);
  // Offers at step `to` the reading `from` as it is, at the given total cost.
  void offerSame(size_t to, const Reading& from, double cost);

  // The readings offered at step `at`, each text once at its cheapest, cheapest first, at most limit.
  // Settles the step: what is offered there later is ignored.
  const std::vector<Reading>& settle(size_t at, size_t limit);

  std::u16string textOf(const Reading& reading) const;
  bool isEmpty(const Reading& reading) const { return nodes_[reading.node].length == 0; }
  // The text's last character after a blank when space is set (0 for an empty text and no blank).
  char16_t lastAfter(const Reading& reading, bool space) const;

 private:
  struct Node {
    size_t parent = 0;
    char16_t c = 0;
    bool space = false;
    std::uint64_t hash = 0;  // of the text: equal texts hash alike however their readings grew
    size_t length = 0;
  };
  struct Offer {
    double cost = 0;
    Node node;      // the text offered
    bool existing;  // node.parent is that text itself
  };

  Node extended(size_t parent, bool space, char16_t c) const;

  std::vector<Node> nodes_;
  std::vector<std::vector<Offer>> offers_;  // per step, until settled
  std::vector<std::vector<Reading>> settled_;
};

}  // namespace ink
