#include "sharedinfo.h"

#include <QString>
#include <cstdint>
#include <cstring>

#include "errorbox.h"
#include "winsys/handles.h"
#include "winsys/section.h"
#include "wox/exception.h"
#include "wox/mutex.h"
#include "wox/shared_memory.h"

const char* const CSharedInfo::kBlockName = "drawtoolsharedmemory";

namespace {

// A holder that died mid-access must not freeze the screen hand-over for good.
constexpr unsigned kLockTimeoutMs = 1000;
constexpr int kReservedStart = 0;
constexpr int kMovementType = 1;

bool blockExists() {
  HANDLE existing = OpenFileMappingA(FILE_MAP_READ, FALSE, CSharedInfo::kBlockName);
  if (!existing) return false;
  CloseHandle(existing);
  return true;
}

}  // namespace

CSharedInfo::CSharedInfo() {
  // A new block comes zero-filled, which is the free screen; an existing one keeps its words.
  const bool existed = blockExists();
  try {
    auto memory = std::make_unique<wox::SharedMemory>(kBlockName, kBlockSize);
    m_lock = std::make_unique<wox::Mutex>(kBlockName);
    m_words = static_cast<unsigned char*>(memory->view());
    m_memory = std::move(memory);
  } catch (const wox::Exception&) {
    m_lock.reset();
    m_words = nullptr;
    showErrorBox(QStringLiteral("error"), existed ? QStringLiteral("shared memory attach error.")
                                                  : QStringLiteral("shared memory create error."));
  }
}

CSharedInfo::~CSharedInfo() = default;

template <typename Access>
bool CSharedInfo::locked(Access access) const {
  if (!m_words) return false;
  try {
    m_lock->lock(kLockTimeoutMs);
  } catch (const wox::Exception&) {
    return false;
  }
  access();
  try {
    m_lock->unlock();
  } catch (const wox::Exception&) {
  }
  return true;
}

int CSharedInfo::read(int index) const {
  std::int32_t value = 0;
  locked([&] { std::memcpy(&value, m_words + index * sizeof value, sizeof value); });
  return value;
}

void CSharedInfo::write(int index, int value) {
  const std::int32_t word = value;
  locked([&] { std::memcpy(m_words + index * sizeof word, &word, sizeof word); });
}

void CSharedInfo::writeBoth(int reservedStart, int movementType) {
  const std::int32_t words[2] = {reservedStart, movementType};
  locked([&] { std::memcpy(m_words, words, sizeof words); });
}

int CSharedInfo::getMovementType() const { return read(kMovementType); }
void CSharedInfo::setMovementType(int tool) { write(kMovementType, tool); }
int CSharedInfo::getReservedStart() const { return read(kReservedStart); }
void CSharedInfo::setPreviousShow(int tool) { write(kReservedStart, tool); }
void CSharedInfo::setHideInfo() { writeBoth(0, 0); }
