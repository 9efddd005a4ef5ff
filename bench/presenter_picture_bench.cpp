// One frame through the presenter control's dispatch interface (picture, size, release), against the
// same camera calls made on the camera object directly. The counter "vs_camera_calls" is the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "camsim/simulator.h"
#include "com/dispatch_client.h"
#include "presenter_ctrl.h"
#include "bench_support.h"

namespace {

constexpr WORD kModel = 2;  // opens without the pause of the other models

// The camera calls the control makes for one frame.
bool frameByCameraCalls(IZamoDevice& camera) {
  DWORD state = 0;
  JpegPictureDataEx picture{0, 0, 1};
  // The two codes report success differently: the state query with 0, the picture call with a
  // value above 0. The || also means no picture is requested once the state query has failed, and
  // a false return here skips the release.
  if (camera.Control(DEVCTL_GET_STATE, &state) != 0 || camera.Control(DEVCTL_M_GET_PICTURE, &picture) <= 0) {
    return false;
  }
  return camera.Control(DEVCTL_M_RELEASE_PICTURE, &picture) == 0;
}

// All three commands are sent even if an earlier one fails, and success is judged only at the end,
// from a 0 in each result. The picture variant filled by the first command is handed back to the
// third, so it has to live across the whole frame.
bool frameByDispatch(IDispatch* control, LONG handle) {
  VARIANT picture{}, size{};
  com::Variant taken, sized, released;
  com::invoke(control, DISPID_COMMAND_PRESENTER, DISPATCH_METHOD,
              {handle, LONG{PRESENTER_CMD_GET_PICTURE}, &picture}, &taken);
  com::invoke(control, DISPID_COMMAND_PRESENTER, DISPATCH_METHOD,
              {handle, LONG{PRESENTER_CMD_GET_PICTURE_SIZE}, &size}, &sized);
  com::invoke(control, DISPID_COMMAND_PRESENTER, DISPATCH_METHOD,
              {handle, LONG{PRESENTER_CMD_RELEASE_PICTURE}, &picture}, &released);
  return taken.lVal == 0 && sized.lVal == 0 && released.lVal == 0;
}

void BM_FrameThroughControl(benchmark::State& state) {
  camsim::CameraConfig config = camsim::CameraConfig::forModel(kModel);
  config.repeatPicture = true;
  camsim::Simulator sim;
  sim.plug(config);
  com::ModuleCounter module;
  // Ended by Release on both the error path and the normal one, never by delete. The simulator and
  // module counter are declared earlier, so they are still alive at that point.
  auto* control = new CZM_ZozivoravIvuCtrl(module, deviceControllerLibrary());
  const LONG handle = control->ConnectPresenter(kModel, 0);
  IDeviceControl* controller = nullptr;
  CreateDeviceController(&controller);
  IZamoDevice* camera = controller->FindDevice(kModel);
  // The last test runs one full frame before any clock starts, which proves the path works and
  // keeps first-frame costs out of both measurements.
  if (handle <= 0 || !camera || !frameByDispatch(control, handle)) {
    state.SkipWithError("the simulated camera did not connect");
    control->Release();
    return;
  }

  constexpr int kBaselineRounds = 50;
  const auto baselineStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kBaselineRounds; ++i) frameByCameraCalls(*camera);
  const double baseline = std::chrono::duration<double>(std::chrono::steady_clock::now() - baselineStart).count();

  const auto start = std::chrono::steady_clock::now();
  std::int64_t frames = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frameByDispatch(control, handle));
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Mean time per dispatched frame over mean time per direct frame: 1000 frames in 0.12 s against
  // 50 rounds in 0.005 s is 120 us over 100 us, so 1.2.
  state.counters["vs_camera_calls"] = (seconds / frames) / (baseline / kBaselineRounds);
  control->DisconnectPresenter(handle);
  control->CloseDriver(kModel);
  control->Release();
}
// Wall-clock time matches the steady_clock readings behind the ratio and includes time spent
// waiting, which CPU time would leave out.
BENCHMARK(BM_FrameThroughControl)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runInPrivateFolders(argc, argv); }
