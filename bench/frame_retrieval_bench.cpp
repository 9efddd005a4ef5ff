// Frame retrieval through the camera transport (device files, overlapped I/O, the simulated camera),
// against the same messages over a bare socket pair. The counter "vs_raw_socket" is the ratio.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "camdriver/wire.h"
#include "camsim/simulator.h"
#include "control_codes.h"
#include "device_control.h"
#include "device_d3k.h"
#include "device_guids.h"
#include "bench_support.h"
#include "winsys/clock.h"

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::size_t kChunkHeader = 8;

std::vector<BYTE> pictureRequest() {
  std::vector<BYTE> packet(32, 0);
  packet[4] = 24;
  const DWORD command = 0x808E;
  std::memcpy(&packet[8], &command, 4);
  return packet;
}

// One picture the way the picture command reads it: request, reply, chunks into one buffer.
std::size_t fetchThroughTransport(AbstDevice& transport, CDeviceInfo& record, std::vector<BYTE>& picture,
                                  std::vector<BYTE>& chunk) {
  const auto request = pictureRequest();
  BYTE reply[32];
  if (transport.Write(0, &record, request.data(), 32) != 32 || transport.Read(0, &record, reply, 32) != 32) return 0;
  DWORD size = 0;
  std::memcpy(&size, reply + 12, 4);
  picture.resize(size);
  std::size_t offset = 0;
  while (offset < size) {
    const int n = transport.Read(0, &record, chunk.data(), kChunk);
    if (n <= static_cast<int>(kChunkHeader)) return 0;
    std::memcpy(picture.data() + offset, chunk.data() + kChunkHeader, n - kChunkHeader);
    offset += n - kChunkHeader;
  }
  return offset;
}

// The baseline: the same messages over a socket pair served by a thread, read with plain recv.
class RawPeer {
public:
  explicit RawPeer(std::size_t pictureSize) : size_(pictureSize) {
    int fds[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds);
    client_ = fds[0];
    server_ = fds[1];
    thread_ = std::thread([this] { serve(); });
  }
  ~RawPeer() {
    shutdown(client_, SHUT_RDWR);
    thread_.join();
    close(client_);
    close(server_);
  }
  std::size_t fetch(std::vector<BYTE>& picture, std::vector<BYTE>& chunk) {
    auto request = pictureRequest();
    request.insert(request.begin(), camdriver::wire::kData);
    send(client_, request.data(), request.size(), 0);
    BYTE reply[33];
    if (recv(client_, reply, sizeof reply, 0) != 33) return 0;
    DWORD size = 0;
    std::memcpy(&size, reply + 13, 4);
    picture.resize(size);
    std::size_t offset = 0;
    while (offset < size) {
      const ssize_t n = recv(client_, chunk.data(), chunk.size(), 0);
      if (n <= static_cast<ssize_t>(1 + kChunkHeader)) return 0;
      std::memcpy(picture.data() + offset, chunk.data() + 1 + kChunkHeader, n - 1 - kChunkHeader);
      offset += n - 1 - kChunkHeader;
    }
    return offset;
  }

private:
  void serve() {
    std::vector<BYTE> message(kChunk + 1, 0xAB);
    BYTE request[64];
    while (recv(server_, request, sizeof request, 0) > 0) {
      BYTE reply[33] = {camdriver::wire::kData};
      const DWORD size = static_cast<DWORD>(size_);
      std::memcpy(reply + 13, &size, 4);
      send(server_, reply, sizeof reply, MSG_NOSIGNAL);
      for (std::size_t sent = 0; sent < size_;) {
        const std::size_t payload = std::min(kChunk - kChunkHeader, size_ - sent);
        send(server_, message.data(), 1 + kChunkHeader + payload, MSG_NOSIGNAL);
        sent += payload;
      }
    }
  }
  std::size_t size_;
  int client_ = -1, server_ = -1;
  std::thread thread_;
};

// Seconds per picture of the same size over the bare socket pair.
double rawSecondsPerPicture(std::size_t size) {
  RawPeer raw(size);
  std::vector<BYTE> picture, rawChunk(kChunk + 1);
  constexpr int kBaselineRounds = 50;
  const auto rawStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kBaselineRounds; ++i) raw.fetch(picture, rawChunk);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - rawStart).count() / kBaselineRounds;
}

// Pictures and bytes per second of the measured loop that began at start, and its time per picture
// against the bare socket pair's.
void reportPictures(benchmark::State& state, std::int64_t pictures, std::size_t size,
                    std::chrono::steady_clock::time_point start, double rawSecondsPerPicture) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetBytesProcessed(pictures * static_cast<std::int64_t>(size));
  state.counters["picture_bytes"] = static_cast<double>(size);
  state.counters["pictures_per_second"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
  state.counters["vs_raw_socket"] = (seconds / pictures) / rawSecondsPerPicture;
}

void BM_PictureThroughTransport(benchmark::State& state) {
  camsim::CameraConfig config = camsim::CameraConfig::forModel(1);
  config.repeatPicture = true;
  camsim::Simulator sim;
  sim.plug(config);
  CDeviceInfo record(1);
  record.SetInterfaceGuid(GUID_DEVINTERFACE_D3K);
  CDeviceD3k transport;
  if (!transport.Open(&record)) {
    state.SkipWithError("the simulated camera did not open");
    return;
  }
  std::vector<BYTE> picture, chunk(kChunk);
  const std::size_t size = fetchThroughTransport(transport, record, picture, chunk);

  const double rawSeconds = rawSecondsPerPicture(size);

  const auto start = std::chrono::steady_clock::now();
  std::int64_t pictures = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fetchThroughTransport(transport, record, picture, chunk));
    ++pictures;
  }
  reportPictures(state, pictures, size, start, rawSeconds);
  transport.Close(&record);
}
// The work happens on the simulated camera's thread too: rates are per wall-clock second.
BENCHMARK(BM_PictureThroughTransport)->UseRealTime()->Unit(benchmark::kMicrosecond);

// What a client pays per frame: the picture control code of the camera object that the controller
// opened (commands, locks, the header, the picture heap and its token), then its release.
void BM_PictureThroughCameraObject(benchmark::State& state) {
  winsys::ManualClock clock;  // the camera's settling pause after its reset passes at once
  winsys::ScopedClock scopedClock(clock);
  camsim::CameraConfig config = camsim::CameraConfig::forModel(1);
  config.repeatPicture = true;
  camsim::Simulator sim;
  sim.plug(config);
  IDeviceControl* control = nullptr;
  CreateDeviceController(&control);
  IZamoDevice* camera = control->Open(1) == 0 ? control->FindDevice(1) : nullptr;
  JpegPictureData data{0, 0};
  if (!camera || camera->Control(DEVCTL_L_GET_PICTURE, &data) <= 0) {
    state.SkipWithError("the simulated camera gave no picture");
    return;
  }
  const std::size_t size = static_cast<std::size_t>(data.size) - 575;  // the camera sends no header
  camera->Control(DEVCTL_L_RELEASE_PICTURE, &data);
  const double rawSeconds = rawSecondsPerPicture(size);

  const auto start = std::chrono::steady_clock::now();
  std::int64_t pictures = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(camera->Control(DEVCTL_L_GET_PICTURE, &data));
    camera->Control(DEVCTL_L_RELEASE_PICTURE, &data);
    ++pictures;
  }
  reportPictures(state, pictures, size, start, rawSeconds);
  control->Close(1);
  ReleaseDeviceController(control);
}
BENCHMARK(BM_PictureThroughCameraObject)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runInPrivateFolders(argc, argv); }
