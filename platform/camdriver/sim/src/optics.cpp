#include "optics.h"

#include <algorithm>
#include <cmath>

namespace camsim {
namespace {

constexpr std::uint64_t kStepMs = 100;
// Zoom: 20 steps double the scale; from half the size (wide end) to four times (tele end).
constexpr int kZoomStepsPerDoubling = 20;
constexpr int kWidestZoom = -20;
constexpr int kNarrowestZoom = 40;
// Iris: 40 steps double the brightness; from a quarter to four times.
constexpr int kIrisStepsPerDoubling = 40;
constexpr int kDarkestIris = -80;
constexpr int kBrightestIris = 80;
// Auto focus: fully off at first, then sharper until it is sharp again.
constexpr std::uint64_t kFocusLostMs = 600;
constexpr std::uint64_t kFocusFoundMs = 1500;
constexpr double kFocusBlurOfWidth = 1.0 / 128;

int directionOf(std::uint32_t argument, std::uint32_t forward, std::uint32_t backward) {
  return argument == forward ? 1 : argument == backward ? -1 : 0;
}

}  // namespace

int Optics::Drive::at(std::uint64_t nowMs, int lowest, int highest) const {
  const auto steps = static_cast<long long>(nowMs > sinceMs ? (nowMs - sinceMs) / kStepMs : 0);
  return static_cast<int>(std::clamp<long long>(base + direction * steps, lowest, highest));
}

void Optics::zoom(std::uint32_t argument, std::uint64_t nowMs) {
  zoom_ = Drive{zoom_.at(nowMs, kWidestZoom, kNarrowestZoom), directionOf(argument, 1, 2), nowMs};
}

void Optics::iris(std::uint32_t argument, std::uint64_t nowMs) {
  const int position = argument == 5 ? 0 : iris_.at(nowMs, kDarkestIris, kBrightestIris);
  iris_ = Drive{position, directionOf(argument, 2, 3), nowMs};
}

void Optics::autoFocus(std::uint64_t nowMs) {
  focusing_ = true;
  focusSinceMs_ = nowMs;
}

PictureLook Optics::lookAt(std::uint64_t nowMs) const {
  PictureLook look;
  look.scale = std::exp2(static_cast<double>(zoom_.at(nowMs, kWidestZoom, kNarrowestZoom)) / kZoomStepsPerDoubling);
  look.gain = std::exp2(static_cast<double>(iris_.at(nowMs, kDarkestIris, kBrightestIris)) / kIrisStepsPerDoubling);
  const std::uint64_t focusMs = nowMs > focusSinceMs_ ? nowMs - focusSinceMs_ : 0;
  if (focusing_ && focusMs < kFocusFoundMs) {
    const double off = focusMs < kFocusLostMs ? 1.0
                                              : static_cast<double>(kFocusFoundMs - focusMs) /
                                                    static_cast<double>(kFocusFoundMs - kFocusLostMs);
    look.blurOfWidth = off * kFocusBlurOfWidth;
  }
  return look;
}

}  // namespace camsim
