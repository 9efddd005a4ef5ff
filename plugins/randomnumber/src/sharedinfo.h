#pragma once
// Accessor of the screen block "drawtoolsharedmemory" that full-screen drawing tools share to take
// turns: two 32-bit words in host byte order, at offset 0 the tool that asks for the screen
// ("reserved start") and at offset 4 the tool that holds it ("movement type"); 0 means none.
// Other tools open it as a QSharedMemory with the same key, so it is one here too.
//
// Each access takes the block's lock for that one read or write. When the block cannot be created
// or attached (an error box says so once), reads answer 0 and writes do nothing.
#include <QSharedMemory>

class CSharedInfo {
public:
  static const char* const kBlockName;
  static constexpr int kBlockSize = 8;

  CSharedInfo();
  ~CSharedInfo();
  CSharedInfo(const CSharedInfo&) = delete;
  CSharedInfo& operator=(const CSharedInfo&) = delete;

  int getMovementType() const;
  void setMovementType(int tool);
  int getReservedStart() const;
  // Writes the reserved start: asks the holder to give the screen up.
  void setPreviousShow(int tool);
  // Frees the screen: both words 0 in one access.
  void setHideInfo();

  bool isAttached() const { return m_usable; }

private:
  bool createFree();
  bool attachExisting();
  void freeWhenNobodyElseIsAttached();
  int read(int index) const;
  void write(int index, int value);
  // Runs access on the words under the block's lock; false when unusable or the lock is not taken.
  template <typename Access>
  bool locked(Access access) const;

  mutable QSharedMemory m_memory;
  bool m_usable = false;
};
