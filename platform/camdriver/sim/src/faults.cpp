/*
 * Turns a line of text into a Fault and hands queued faults to the code that is about to act. A
 * FaultList keeps its faults in the order they were added, behind its own mutex. The take methods
 * differ only in the test they pass to takeIf, which returns the first fault that fits and removes
 * it unless it is lasting. A one-time fault is thus spent on the first event it matches.
 */
#include "camsim/faults.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace camsim {
namespace {

const std::pair<const char*, FaultKind> kKindNames[] = {
    {"delay", FaultKind::Delay},
    {"drop", FaultKind::Drop},
    {"short", FaultKind::ShortReply},
    {"long", FaultKind::LongReply},
    {"empty", FaultKind::EmptyReply},
    {"size-zero", FaultKind::SizeZero},
    {"size-huge", FaultKind::SizeHuge},
    {"size-mismatch", FaultKind::SizeMismatch},
    {"chunk-short", FaultKind::ChunkShort},
    {"chunk-long", FaultKind::ChunkLong},
    {"stall", FaultKind::Stall},
    {"unplug", FaultKind::UnplugMidPicture},
    {"broken-jpeg", FaultKind::BrokenJpeg},
    {"state-zero", FaultKind::StateZero},
    {"refuse-open", FaultKind::RefuseOpen},
};

// Base 0 lets the prefix choose the notation: "0x10" is 16, "010" is 8, "10" is 10. The whole text
// has to be used up, so "12x" fails.
bool parseNumber(const std::string& text, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtoll(text.c_str(), &end, 0);
  return end && *end == '\0';
}

}  // namespace

std::optional<Fault> parseFault(const std::string& text, std::string* error) {
  std::istringstream words(text);
  std::string word;
  if (!(words >> word)) {
    *error = "no fault kind";
    return std::nullopt;
  }
  Fault fault;
  const auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                 [&](const auto& entry) { return word == entry.first; });
  if (kind == std::end(kKindNames)) {
    *error = "unknown fault kind: " + word;
    return std::nullopt;
  }
  fault.kind = kind->second;
  // Options may come in any order, and a later one overwrites an earlier one. "drop cmd=0x808E
  // lasting" gives kind Drop, target Command, code 0x808E and lasting set. cmd and request fill
  // the same two fields, so the last of them wins.
  while (words >> word) {
    if (word == "lasting") {
      fault.lasting = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    // Without an equals sign the key is the whole word and the value is empty, which no branch
    // below accepts, so a stray word ends in the error.
    const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    long long number = 0;
    const bool numeric = parseNumber(value, &number);
    if (key == "endpoint" && !value.empty()) {
      fault.endpoint = value;
    } else if ((key == "cmd" || key == "request") && numeric && number >= 0 && number <= 0xFFFFFFFFLL) {
      fault.target = key == "cmd" ? FaultTarget::Command : FaultTarget::Request;
      fault.code = static_cast<std::uint32_t>(number);
    } else if (key == "chunk" && numeric && number >= 0 && number < 1000000) {
      fault.chunk = static_cast<int>(number);
    } else if (key == "ms" && numeric && number >= 0 && number <= 3600000) {
      fault.delayMs = static_cast<std::uint32_t>(number);
    } else if (key == "delta" && numeric) {
      fault.sizeDelta = number;
    } else {
      *error = "bad fault option: " + word;
      return std::nullopt;
    }
  }
  return fault;
}

void FaultList::add(const Fault& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(fault);
}

void FaultList::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

template <class Match>
std::optional<Fault> FaultList::takeIf(Match match) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!match(*it)) continue;
    // Copied before the erase, which destroys the element that the iterator refers to.
    Fault fault = *it;
    // A lasting fault stays in its place and so hides later faults that match the same events.
    if (!fault.lasting) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

static bool oneOf(FaultKind kind, const std::vector<FaultKind>& kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::optional<Fault> FaultList::take(const std::vector<FaultKind>& kinds, FaultTarget target, std::uint32_t code) {
  return takeIf([&](const Fault& f) {
    // A fault with kAnyCode fits each code of its target, but a command fault never answers for a
    // request.
    return oneOf(f.kind, kinds) && f.target == target && (f.code == kAnyCode || f.code == code);
  });
}

std::optional<Fault> FaultList::takeChunk(const std::vector<FaultKind>& kinds, int chunk) {
  return takeIf([&](const Fault& f) { return oneOf(f.kind, kinds) && f.chunk == chunk; });
}

std::optional<Fault> FaultList::takeEndpoint(const std::string& endpoint) {
  return takeIf([&](const Fault& f) { return f.kind == FaultKind::RefuseOpen && f.endpoint == endpoint; });
}

std::optional<Fault> FaultList::takeKind(FaultKind kind) {
  return takeIf([&](const Fault& f) { return f.kind == kind; });
}

}  // namespace camsim
