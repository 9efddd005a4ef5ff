/*
 * Maps 32-bit tokens to picture buffers in one table for the whole process, guarded by the table's
 * mutex. Publishing adds an entry, withdrawing removes it, and pictureBytes looks one up without
 * removing it. The table neither copies nor frees the bytes, so a token has to be withdrawn before
 * its buffer is freed.
 */
#include "picture_tokens.h"

#include <mutex>
#include <unordered_map>

#include "picture_access.h"

namespace {

struct Entry {
  const CameraHeap* heap;
  BYTE* bytes;
  DWORD size;
};

struct Table {
  std::mutex mutex;
  std::unordered_map<DWORD, Entry> entries;
  DWORD next = 1;
};

Table& table() {
  static Table* instance = new Table;  // outlives every camera heap, also those destroyed at exit
  return *instance;
}

}  // namespace

namespace pictures {

DWORD publish(const CameraHeap* heap, BYTE* bytes, DWORD size) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  while (t.next == 0 || t.entries.count(t.next)) ++t.next;
  // The counter wraps to 0 after 4294967295; the loop above then steps over 0 and over tokens
  // still in the table.
  const DWORD token = t.next++;
  t.entries.emplace(token, Entry{heap, bytes, size});
  return token;
}

BYTE* withdraw(DWORD token, const CameraHeap* heap) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto found = t.entries.find(token);
  // A token of another heap is refused like an unknown one, and its entry stays.
  if (found == t.entries.end() || found->second.heap != heap) return nullptr;
  BYTE* bytes = found->second.bytes;
  t.entries.erase(found);
  return bytes;
}

void withdrawAll(const CameraHeap* heap) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (auto it = t.entries.begin(); it != t.entries.end();) {
    it = it->second.heap == heap ? t.entries.erase(it) : std::next(it);
  }
}

}  // namespace pictures

const BYTE* devctl::pictureBytes(DWORD token, DWORD* size) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto found = t.entries.find(token);
  if (size) *size = found == t.entries.end() ? 0 : found->second.size;
  return found == t.entries.end() ? nullptr : found->second.bytes;
}
