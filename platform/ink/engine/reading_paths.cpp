/*
 * Grows readings as a tree of nodes, one per added character, each linked to the node it extends.
 * Offers gather at a step until settle sorts them, drops repeated texts and turns the new ones it
 * keeps into nodes. Later steps build on what settle returns, so a step is settled before anything
 * grows from it. textOf follows the links back to spell a reading out.
 */
#include "reading_paths.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace ink {

namespace {
constexpr std::uint64_t kHashFactor = 0x100000001b3ULL;

std::uint64_t hashed(std::uint64_t hash, char16_t c) { return (hash ^ c) * kHashFactor; }

// Stands for a text by hash and length, so settling tells texts apart without spelling them out.
struct TextKey {
  std::uint64_t hash;
  size_t length;
  bool operator==(const TextKey& other) const { return hash == other.hash && length == other.length; }
};
struct TextKeyHash {
  size_t operator()(const TextKey& key) const { return static_cast<size_t>(key.hash ^ (key.length * kHashFactor)); }
};
}  // namespace

ReadingPaths::ReadingPaths(size_t steps) : nodes_(1), offers_(steps + 1), settled_(steps + 1) {
  offers_[0].push_back({0, nodes_[0], true});
}

ReadingPaths::Node ReadingPaths::extended(size_t parent, bool space, char16_t c) const {
  const Node& before = nodes_[parent];
  // The second apostrophe replaces the first: the quote grows from the first one's parent and
  // takes over its blank, so the length stays as it was.
  if (c == u'\'' && !space && before.c == u'\'' && before.length > 0) return extended(before.parent, before.space, u'"');
  Node node{parent, c, space, before.hash, before.length + 1};
  if (space) node.hash = hashed(node.hash, u' '), ++node.length;
  node.hash = hashed(node.hash, c);
  return node;
}

void ReadingPaths::offer(size_t to, const Reading& from, bool space, char16_t c, double cost) {
  offers_[to].push_back({cost, extended(from.node, space, c), false});
}

void ReadingPaths::offerSame(size_t to, const Reading& from, double cost) {
  Node same = nodes_[from.node];
  same.parent = from.node;
  offers_[to].push_back({cost, same, true});
}

const std::vector<ReadingPaths::Reading>& ReadingPaths::settle(size_t at, size_t limit) {
  std::vector<Offer> offers = std::move(offers_[at]);
  offers_[at] = {};
  // Ties keep the order in which they were offered.
  std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.cost < b.cost; });
  std::unordered_set<TextKey, TextKeyHash> texts;
  std::vector<Reading>& kept = settled_[at];
  for (const Offer& offer : offers) {
    if (kept.size() >= limit) break;
    if (!texts.insert({offer.node.hash, offer.node.length}).second) continue;
    if (offer.existing) {
      kept.push_back({offer.node.parent, offer.cost});
    } else {
      nodes_.push_back(offer.node);
      kept.push_back({nodes_.size() - 1, offer.cost});
    }
  }
  return kept;
}

std::u16string ReadingPaths::textOf(const Reading& reading) const {
  std::u16string text(nodes_[reading.node].length, u' ');
  size_t end = text.size();
  // Filled from the back: in "ab c" the c goes to 3, its blank skips 2, then b to 1 and a to 0.
  for (size_t at = reading.node; nodes_[at].length > 0; at = nodes_[at].parent) {
    text[--end] = nodes_[at].c;
    if (nodes_[at].space) --end;  // already a blank
  }
  return text;
}

char16_t ReadingPaths::lastAfter(const Reading& reading, bool space) const {
  if (space) return u' ';
  return nodes_[reading.node].c;
}

}  // namespace ink
