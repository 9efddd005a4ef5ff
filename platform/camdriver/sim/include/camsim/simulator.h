#pragma once
// The simulated camera: plugs cameras of models 1 to 4 in below a device root, answers their command
// packets, pictures and driver requests, and misbehaves on request (faults.h).
//
// Model 1, 3, 4 cameras have the data endpoint "LumaquilXRO"; model 2 cameras have the pipes PIPE01
// (replies) and PIPE02 (commands), PIPE03 (picture replies and data) and PIPE04 (picture requests).
// Every camera has the control endpoint for driver requests.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camsim/faults.h"
#include "camsim/frames.h"

namespace camsim {

class PlugSession;
class Connection;
class Simulator;
class Optics;

struct LogEntry {
  std::string endpoint;
  std::uint32_t request = 0;  // driver request code (control endpoint)
  Bytes data;                 // the bytes the host sent (request packet, or driver-request input)
};

struct CameraState {
  int zoom = 0;   // last zoom argument (0 stop, 1 tele, 2 wide)
  int focus = 0;  // last focus argument
  int iris = 0;   // last iris argument
  int autoFocus = 0;
  int resets = 0;
  int queries = 0;
  std::uint32_t frames = 0;  // pictures served; the counter in the last picture
  int refusedPeers = 0;
  PictureLook look;  // how the optics show the document now
};

struct CameraConfig {
  int model = 1;
  std::string modelName;         // what model 2 answers to the model-name command
  std::string versions[3];       // model 2's firmware versions (head, main, engine)
  int width = 1024, height = 768;  // pictures of models 1, 3, 4
  // Serve the first picture's bytes again and again (benchmarks measure the transfer, not the encoder).
  bool repeatPicture = false;
  // Pad every picture the camera sends with zero bytes after its end to this many bytes (0: none), for
  // pictures of an exact size.
  std::size_t padTo = 0;
  static CameraConfig forModel(int model);
};

// Picture sizes of model 2 by resolution index 0 to 3.
struct Resolution {
  int width, height;
};
extern const Resolution kD3kxResolutions[4];

class SimCamera {
public:
  SimCamera(Simulator& simulator, int id, CameraConfig config);
  ~SimCamera();
  SimCamera(const SimCamera&) = delete;
  SimCamera& operator=(const SimCamera&) = delete;

  int id() const { return id_; }
  int model() const { return config_.model; }
  const CameraConfig& config() const { return config_; }

  // The device path while plugged in, else empty.
  std::string devicePath() const;
  bool plugged() const;
  // Plugs the camera in (again) under a new device path; nothing when it is plugged in.
  void plug();
  void unplug();

  void inject(const Fault& fault) { faults_.add(fault); }
  void clearFaults() { faults_.clear(); }
  // Every request the host sent, in order; only those of one endpoint when named.
  std::vector<LogEntry> log(const std::string& endpoint = "") const;
  void clearLog();
  CameraState state() const;

  // Called by the plug session.
  bool refuseOpen(const std::string& endpoint);
  void peerRefused();
  void onMessage(PlugSession& session, Connection& from, const Bytes& message);
  std::vector<std::string> endpoints() const;

private:
  void onRequest(PlugSession& session, Connection& from, const Bytes& message);
  void onCommand(PlugSession& session, Connection& from, const Bytes& packet);
  void sendReply(PlugSession& session, Connection& to, std::uint32_t command, Bytes reply);
  void sendPicture(PlugSession& session, Connection& to, Bytes reply, Bytes data);
  Bytes takePicture(std::uint32_t argument, int* width, int* height);
  void unplugFrom(PlugSession& session);
  void record(const std::string& endpoint, std::uint32_t request, Bytes data);

  Simulator& simulator_;
  const int id_;
  const CameraConfig config_;
  FaultList faults_;
  mutable std::mutex mutex_;
  CameraState state_;
  std::unique_ptr<Optics> optics_;
  std::vector<LogEntry> log_;
  Bytes lastPicture_;
  std::unique_ptr<PlugSession> session_;
  std::vector<std::unique_ptr<PlugSession>> retired_;
};

class Simulator {
public:
  // deviceRoot empty: camdriver::deviceRoot(). The root is created private to the user; an existing
  // one that is not is refused (std::runtime_error).
  explicit Simulator(std::string deviceRoot = "");
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Installs the model's driver entry in the registry (once) and plugs a new camera in.
  // std::invalid_argument for a model outside 1 to 4.
  SimCamera& plug(int model);
  SimCamera& plug(const CameraConfig& config);
  SimCamera* camera(int id);
  std::vector<SimCamera*> cameras();
  const std::string& root() const { return root_; }

  // The next free instance folder of an interface class.
  std::string nextDevicePath(int model);

  // Writes the driver's entry of a model to the camera list under HKEY_LOCAL_MACHINE, as the driver's
  // installer does. Returns the registry result.
  static long installDriver(int model);

private:
  std::string root_;
  std::mutex mutex_;
  int nextInstance_ = 1;
  std::vector<std::unique_ptr<SimCamera>> cameras_;
};

}  // namespace camsim
