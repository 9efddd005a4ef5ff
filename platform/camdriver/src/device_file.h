#pragma once
// A device file: one endpoint socket of a device plus, for driver requests, its control endpoint.
// I/O that cannot finish at once runs on the file's own I/O thread, one operation after the other.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camdriver/deviceio.h"
#include "camdriver/seqpacket.h"
#include "winsys/handles.h"

namespace camdriver {

class DeviceFile : public winsys::KernelObject {
public:
  // socketPath: the endpoint; controlPath: the device's control endpoint (equal for a device path).
  DeviceFile(UniqueFd endpoint, std::string controlPath, bool isControl, DWORD access, bool overlapped);
  ~DeviceFile() override;

  // Connects to an endpoint and waits for the device's hello. Invalid fd and *error on failure.
  static UniqueFd connectEndpoint(const std::string& socketPath, DWORD* error);

  BOOL read(void* buffer, DWORD length, DWORD* bytesRead, OVERLAPPED* overlapped);
  BOOL write(const void* buffer, DWORD length, DWORD* bytesWritten, OVERLAPPED* overlapped);
  BOOL ioctl(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize, DWORD* bytesReturned,
             OVERLAPPED* overlapped);
  BOOL overlappedResult(OVERLAPPED* overlapped, DWORD* bytesTransferred, BOOL wait);
  BOOL cancel();
  int pendingCount();
  void onClose() override;

private:
  enum class Kind { Read, Write, Ioctl };
  struct Operation {
    Kind kind = Kind::Read;
    void* buffer = nullptr;  // read target or driver-request output
    DWORD length = 0;
    std::vector<unsigned char> message;  // what a write or a driver request sends
    bool sent = false;
    OVERLAPPED* overlapped = nullptr;
  };
  enum class Step { Done, NotReady };
  struct Outcome {
    DWORD error = 0;
    DWORD bytes = 0;
  };

  BOOL submit(Operation op, DWORD* bytes);
  Step attempt(Operation& op, Outcome& outcome);
  Step attemptRead(Operation& op, Outcome& outcome);
  Step attemptSend(int fd, Operation& op, Outcome& outcome);
  Step attemptAnswer(Operation& op, Outcome& outcome);
  int fdFor(const Operation& op) const;
  bool performBlocking(Operation& op, Outcome& outcome);
  void complete(OVERLAPPED* overlapped, const Outcome& outcome);
  void run();
  DWORD ensureControl();
  void wake();

  UniqueFd endpoint_;
  UniqueFd control_;
  std::string controlPath_;
  bool isControl_;
  DWORD access_;
  bool overlapped_;
  UniqueFd wakeFd_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Operation> queue_;
  bool cancelRequested_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace camdriver
