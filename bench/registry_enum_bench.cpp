// Enumerating a key's values and subkeys by index against reading the same entries by name, for a
// small and a large key. Both walks cost one call per entry: enumeration must stay within a small
// factor of the reads at every size, so the time per entry must not grow with the key. The same holds
// for a walk that writes a value of another key after each step (a loop that migrates or updates
// entries elsewhere), and for one while another process keeps writing.
// Prints, per size, enumeration / reading by name, and the growth of the time per entry from the
// small key to the large one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench_support.h"
#include "winsys/registry.h"

namespace {

constexpr int64_t kSmall = 1000;
constexpr int64_t kLarge = 16000;

std::string entryName(int64_t n) { return "entry" + std::to_string(n); }

// A key with n values and n subkeys, made once per size.
HKEY filledKey(int64_t n) {
  static std::map<int64_t, HKEY> keys;
  HKEY& key = keys[n];
  if (key) return key;
  const std::string path = "Software\\Bench\\Size" + std::to_string(n);
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    std::abort();
  for (int64_t i = 0; i < n; ++i) {
    const DWORD data = static_cast<DWORD>(i);
    HKEY sub = nullptr;
    if (RegSetValueExA(key, entryName(i).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) !=
            ERROR_SUCCESS ||
        RegCreateKeyExA(key, entryName(i).c_str(), 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr) != ERROR_SUCCESS)
      std::abort();
    RegCloseKey(sub);
  }
  return key;
}

// Another key, written between the steps of a walk.
HKEY elsewhereKey() {
  static HKEY key = [] {
    HKEY made = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Bench\\Elsewhere", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &made, nullptr) != ERROR_SUCCESS)
      std::abort();
    return made;
  }();
  return key;
}

void writeElsewhere(DWORD index) {
  if (RegSetValueExA(elsewhereKey(), entryName(index).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&index),
                     sizeof index) != ERROR_SUCCESS)
    std::abort();
}

void perEntry(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Walks the key's entries by index with one of the two enumeration calls, calling between(index)
// after each step.
template <class EntryAt, class Between>
void enumerate(benchmark::State& state, EntryAt entryAt, Between between) {
  const HKEY key = filledKey(state.range(0));
  for (auto _ : state) {
    for (DWORD index = 0;; ++index) {
      char name[64];
      DWORD length = sizeof name;
      if (entryAt(key, index, name, &length) != ERROR_SUCCESS) break;
      between(index);
    }
  }
  perEntry(state);
}

LONG valueAt(HKEY key, DWORD index, char* name, DWORD* length) {
  return RegEnumValueA(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

LONG subKeyAt(HKEY key, DWORD index, char* name, DWORD* length) {
  return RegEnumKeyExA(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

void nothing(DWORD) {}

void EnumValues(benchmark::State& state) { enumerate(state, valueAt, nothing); }

void EnumValuesWritingElsewhere(benchmark::State& state) { enumerate(state, valueAt, writeElsewhere); }

void EnumValuesWhileAnotherProcessWrites(benchmark::State& state) {
  filledKey(state.range(0));
  elsewhereKey();
  const benchsupport::Peer writer([] {
    for (DWORD index = 0;; index = (index + 1) % static_cast<DWORD>(kSmall)) writeElsewhere(index);
    return 0;
  });
  enumerate(state, valueAt, nothing);
}

// Reads each of the key's entries by its name.
template <class ReadEntry>
void readByName(benchmark::State& state, ReadEntry readEntry) {
  const HKEY key = filledKey(state.range(0));
  for (auto _ : state)
    for (int64_t i = 0; i < state.range(0); ++i) readEntry(key, entryName(i).c_str());
  perEntry(state);
}

void ReadValuesByName(benchmark::State& state) {
  readByName(state, [](HKEY key, const char* name) {
    DWORD data = 0, size = sizeof data;
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
  });
}

void EnumSubKeys(benchmark::State& state) { enumerate(state, subKeyAt, nothing); }

void EnumSubKeysWritingElsewhere(benchmark::State& state) { enumerate(state, subKeyAt, writeElsewhere); }

void OpenSubKeysByName(benchmark::State& state) {
  readByName(state, [](HKEY key, const char* name) {
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) RegCloseKey(sub);
  });
}

BENCHMARK(EnumValues)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(ReadValuesByName)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(EnumValuesWritingElsewhere)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(EnumValuesWhileAnotherProcessWrites)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(EnumSubKeys)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(EnumSubKeysWritingElsewhere)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(OpenSubKeysByName)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::RecordingReporter reporter;
  {
    benchsupport::PrivateFolders folders;
    benchsupport::runBenchmarks(argc, argv, reporter);
  }
  const std::string small = "/" + std::to_string(kSmall), large = "/" + std::to_string(kLarge);
  const double sizes = static_cast<double>(kLarge) / kSmall;
  for (const auto& [walk, reads] : {std::pair<std::string, std::string>{"EnumValues", "ReadValuesByName"},
                                    {"EnumValuesWritingElsewhere", "ReadValuesByName"},
                                    {"EnumValuesWhileAnotherProcessWrites", "ReadValuesByName"},
                                    {"EnumSubKeys", "OpenSubKeysByName"},
                                    {"EnumSubKeysWritingElsewhere", "OpenSubKeysByName"}}) {
    for (const std::string& size : {small, large}) {
      const double ratio = reporter.ratio(walk + size, reads + size);
      if (ratio >= 0) std::printf("%s / %s of %s entries: %.2f\n", walk.c_str(), reads.c_str(), size.c_str() + 1, ratio);
    }
    const double growth = reporter.ratio(walk + large, walk + small);
    if (growth >= 0)
      std::printf("%s: time per entry at %lld entries / at %lld: %.2f\n", walk.c_str(),
                  static_cast<long long>(kLarge), static_cast<long long>(kSmall), growth / sizes);
  }
  return 0;
}
