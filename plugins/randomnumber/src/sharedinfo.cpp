#include "sharedinfo.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <QFile>
#include <QString>
#include <cstdint>
#include <cstring>

#include "errorbox.h"

const char* const CSharedInfo::kBlockName = "drawtoolsharedmemory";

namespace {
constexpr int kReservedStart = 0;
constexpr int kMovementType = 1;

void reportFailure(const char* text) { showErrorBox(QStringLiteral("error"), QString::fromLatin1(text)); }

// How many processes have the block mapped, from the System V segment behind the key file that Qt
// names as the native key; -1 when that cannot be told.
int attachmentCount(const QSharedMemory& memory) {
  const key_t key = ftok(QFile::encodeName(memory.nativeKey()).constData(), 'Q');
  if (key == -1) return -1;
  const int id = shmget(key, 0, 0);
  shmid_ds status{};
  if (id == -1 || shmctl(id, IPC_STAT, &status) != 0) return -1;
  return static_cast<int>(status.shm_nattch);
}
}  // namespace

CSharedInfo::CSharedInfo() : m_memory(QString::fromLatin1(kBlockName)) {
  if (m_memory.create(kBlockSize, QSharedMemory::ReadWrite)) {
    m_usable = createFree();
  } else if (m_memory.error() == QSharedMemory::AlreadyExists) {
    m_usable = attachExisting();
  } else {
    reportFailure("shared memory create error.");
  }
}

CSharedInfo::~CSharedInfo() = default;

bool CSharedInfo::createFree() {
  if (!m_memory.data()) {
    reportFailure("shared memory create error.");
    return false;
  }
  // A new segment comes zeroed already; the lock only keeps the write whole for tools that attach.
  if (m_memory.lock()) {
    std::memset(m_memory.data(), 0, kBlockSize);
    m_memory.unlock();
  }
  return true;
}

bool CSharedInfo::attachExisting() {
  // A block of that key too small for both words belongs to something else.
  if (!m_memory.attach(QSharedMemory::ReadWrite) || m_memory.size() < kBlockSize) {
    if (m_memory.isAttached()) m_memory.detach();
    reportFailure("shared memory attach error.");
    return false;
  }
  freeWhenNobodyElseIsAttached();
  return true;
}

// The block outlives a process that was killed while it held the screen or asked for it. A tool
// shows only while it is attached, so a block that nobody else has attached is free, whatever the
// words still say; without this the slot machine would wait for a holder that no longer exists.
void CSharedInfo::freeWhenNobodyElseIsAttached() {
  if (!m_memory.lock()) return;
  if (attachmentCount(m_memory) == 1) std::memset(m_memory.data(), 0, kBlockSize);
  m_memory.unlock();
}

template <typename Access>
bool CSharedInfo::locked(Access access) const {
  if (!m_usable || !m_memory.lock()) return false;
  access(static_cast<unsigned char*>(m_memory.data()));
  m_memory.unlock();
  return true;
}

int CSharedInfo::read(int index) const {
  std::int32_t value = 0;
  locked([&](const unsigned char* words) { std::memcpy(&value, words + index * sizeof value, sizeof value); });
  return value;
}

void CSharedInfo::write(int index, int value) {
  const std::int32_t word = value;
  locked([&](unsigned char* words) { std::memcpy(words + index * sizeof word, &word, sizeof word); });
}

int CSharedInfo::getMovementType() const { return read(kMovementType); }
void CSharedInfo::setMovementType(int tool) { write(kMovementType, tool); }
int CSharedInfo::getReservedStart() const { return read(kReservedStart); }
void CSharedInfo::setPreviousShow(int tool) { write(kReservedStart, tool); }

void CSharedInfo::setHideInfo() {
  locked([](unsigned char* words) { std::memset(words, 0, kBlockSize); });
}
