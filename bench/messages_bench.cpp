// Inter-process messages against raw Unix sockets between the same two processes:
//   request round trip of 100 bytes   vs  a raw SOCK_SEQPACKET ping-pong of 100 bytes
//   one-way 1 MiB messages            vs  a raw 1 MiB transfer over a stream socket
// Prints the ratios; exits with 1 when a round trip costs more than 10 raw ping-pongs in each of three
// rounds (not in a sanitizer build, whose instrumentation slows the library's code but not the raw
// system calls).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "receiver_peer.h"
#include "wox/interproc_sender.h"

namespace {

constexpr std::size_t kRequestSize = 100;
constexpr std::size_t kBigMessage = 1 << 20;
constexpr unsigned kTimeoutMs = 10000;
constexpr double kRoundTripLimit = 10.0;
constexpr int kRounds = 3;

using benchsupport::kRepetitions;
using benchsupport::Peer;

bool readAll(int fd, char* buffer, std::size_t length) {
  while (length > 0) {
    const ssize_t n = read(fd, buffer, length);
    if (n <= 0) return false;
    buffer += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAll(int fd, const char* buffer, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, buffer, length);
    if (n <= 0) return false;
    buffer += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

struct EchoListener : wox::InterProcMsgListener {
  void onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned) override { reply = request; }
  void onData(const std::vector<char>& message) override { benchmark::DoNotOptimize(message.data()); }
};

// The peer of the transport benchmarks: receiver "bench.peer" answering with the request.
struct EchoPeer {
  EchoListener listener;
  benchsupport::ReceiverPeer peer{"bench", "peer", listener};
};

void RawPingPong100(benchmark::State& state) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds);
  Peer peer([&] {
    close(fds[0]);
    char buffer[kRequestSize];
    for (;;) {
      const ssize_t n = recv(fds[1], buffer, sizeof buffer, 0);
      if (n <= 0 || send(fds[1], buffer, static_cast<std::size_t>(n), 0) != n) return 0;
    }
  });
  close(fds[1]);
  std::vector<char> message(kRequestSize, 'p');
  for (auto _ : state) {
    send(fds[0], message.data(), message.size(), 0);
    recv(fds[0], message.data(), message.size(), 0);
  }
  close(fds[0]);
}

void RequestRoundTrip100(benchmark::State& state) {
  EchoPeer peer;
  wox::InterProcMsgSender sender("bench", "peer", 1024);
  const std::vector<char> request(kRequestSize, 'r');
  std::vector<char> reply;
  for (auto _ : state) {
    if (!sender.request(request, reply, kTimeoutMs)) state.SkipWithError("request failed");
  }
}

void RawTransfer1MiB(benchmark::State& state) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  Peer peer([&] {
    close(fds[0]);
    std::vector<char> buffer(kBigMessage);
    const char ack = 1;
    while (readAll(fds[1], buffer.data(), buffer.size()) && writeAll(fds[1], &ack, 1)) {
    }
    return 0;
  });
  close(fds[1]);
  std::vector<char> message(kBigMessage, 'm');
  for (auto _ : state) {
    char ack = 0;
    writeAll(fds[0], message.data(), message.size());
    readAll(fds[0], &ack, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigMessage));
  close(fds[0]);
}

void OneWay1MiB(benchmark::State& state) {
  EchoPeer peer;
  wox::InterProcMsgSender sender("bench", "peer", 1024);
  const std::vector<char> message(kBigMessage, 'm');
  for (auto _ : state) {
    if (!sender.send(message, kTimeoutMs)) state.SkipWithError("send failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigMessage));
}

// Every benchmark runs in several repetitions; the ratios compare their medians.
BENCHMARK(RawPingPong100)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(RequestRoundTrip100)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(RawTransfer1MiB)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(OneWay1MiB)->UseRealTime()->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::RecordingReporter reporter;
  {
    benchsupport::PrivateFolders folders;
    // A round over the limit is measured again: only a round trip over the limit every time fails.
    benchsupport::runBenchmarksUntil(argc, argv, reporter, kRounds, [](const benchsupport::RecordingReporter& r) {
      const double ratio = r.ratio("RequestRoundTrip100", "RawPingPong100");
      std::printf("request round trip / raw ping-pong in this round: %.2f\n", ratio);
      return ratio <= kRoundTripLimit;
    });
  }

  const double roundTrip = reporter.ratio("RequestRoundTrip100", "RawPingPong100");
  const double oneWay = reporter.ratio("OneWay1MiB", "RawTransfer1MiB");
  std::printf("request round trip / raw ping-pong: %.2f (limit %.0f)\n", roundTrip, kRoundTripLimit);
  std::printf("one-way 1 MiB / raw 1 MiB transfer: %.2f\n", oneWay);
  if (roundTrip < 0) return 0;  // filtered out
#ifdef ZAMO_SANITIZED_BUILD
  std::printf("sanitizer build: the limit is not enforced\n");
  return 0;
#else
  return roundTrip <= kRoundTripLimit ? 0 : 1;
#endif
}
