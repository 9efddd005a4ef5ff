#include "movie_ctl_zamo_ocx.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include "camera_mutex.h"
#include "picture_access.h"
#include "presenter_control.h"
#include "winsys/clock.h"
#include "winsys/handles.h"
#include "zm_presenterwinctrl.h"

namespace {

constexpr UINT kControlId = 1234;
constexpr unsigned kStopRepeatMs = 50;
constexpr unsigned kZoomLeadMs = 50;
constexpr unsigned kZoomHoldMs = 1000;
constexpr unsigned kIrisHoldMs = 2000;
// The camera models in the order they are tried.
constexpr LONG kProbeOrder[] = {2, 1, 4, 3};

// The calling thread's main window, the control window's parent; null off the GUI thread.
QWidget* mainWindowOfThisThread() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(widget)) return widget;
  return nullptr;
}

// Hands a picture back to the camera when it leaves scope.
class PictureRelease {
public:
  PictureRelease(CZm_presenterwinctrl& control, LONG connection) : control_(control), connection_(connection) {}
  ~PictureRelease() {
    if (!token_) return;
    VARIANT parameter{};
    parameter.ulVal = token_;
    control_.CommandPresenter(connection_, PRESENTER_CMD_RELEASE_PICTURE, &parameter);
  }
  PictureRelease(const PictureRelease&) = delete;
  PictureRelease& operator=(const PictureRelease&) = delete;
  void hold(DWORD token) { token_ = token; }

private:
  CZm_presenterwinctrl& control_;
  const LONG connection_;
  DWORD token_ = 0;
};

}  // namespace

MovieCtlZamoOCX::MovieCtlZamoOCX() = default;

MovieCtlZamoOCX::~MovieCtlZamoOCX() { MovieCtlZamoOCX::close(); }

int MovieCtlZamoOCX::open(void*) {
  // What an earlier open holds (the camera may be gone and back) is let go first, so that this
  // source's own reservation does not count as another program's.
  stopReading();
  releaseCamera();
  if (cameraInUse()) return -1;
  cameraMutex_ = reserveCamera();
  if (!cameraMutex_) return -1;

  if (!control_) {
    control_ = std::make_unique<CZm_presenterwinctrl>();
    control_->Create(QStringLiteral("ZamoOCX"), mainWindowOfThisThread(), kControlId);
  }
  if (model_ == 0) {
    for (LONG model : kProbeOrder) {
      if (control_->OpenDriver(model)) {
        model_ = model;
        break;
      }
    }
  }
  if (model_ != 0 && connection_ == 0) connection_ = control_->ConnectPresenter(model_, 0);
  VARIANT mode{};
  mode.lVal = 1;
  if (model_ == 0 || connection_ == 0 || control_->CommandPresenter(connection_, PRESENTER_CMD_SET_PICTURE_MODE, &mode) < 0) {
    releaseCamera();  // a failed open keeps nothing
    return -1;
  }
  return 0;
}

void MovieCtlZamoOCX::closeCamera() {
  if (control_) {
    if (connection_) control_->DisconnectPresenter(connection_);
    if (model_) control_->CloseDriver(model_);
  }
  connection_ = 0;
  model_ = 0;
}

void MovieCtlZamoOCX::releaseCamera() {
  closeCamera();
  if (cameraMutex_) {
    CloseHandle(cameraMutex_);
    cameraMutex_ = nullptr;
  }
}

int MovieCtlZamoOCX::close() {
  stopReading();  // the reader uses the connection
  closeCamera();
  if (control_) {
    control_->DestroyWindow();
    control_.reset();
  }
  // The reservation goes last: no other camera program may take the camera while it is being closed.
  return MovieCtl::close();
}

int MovieCtlZamoOCX::start(void*) {
  status_ = 0;
  if (!isConnected()) return -1;
  status_ = 2;
  return 0;
}

bool MovieCtlZamoOCX::isConnected() {
  return control_ && connection_ && control_->IsConnectPresenter(connection_);
}

int MovieCtlZamoOCX::getFrame(char** bytes, int* size) {
  if (!control_ || !connection_) return -1;
  PictureRelease release(*control_, connection_);
  VARIANT picture{};
  const LONG taken = control_->CommandPresenter(connection_, PRESENTER_CMD_GET_PICTURE, &picture);
  // A picture handed out is given back on every path, also when the command reports a failure.
  const DWORD token = picture.ulVal;
  release.hold(token);
  if (taken != 0) return -1;

  VARIANT length{};
  if (control_->CommandPresenter(connection_, PRESENTER_CMD_GET_PICTURE_SIZE, &length) != 0) return -1;
  const LONG count = length.lVal;
  *size = count;
  if (!token || count <= 0 || count > kMaxFrameBytes) return -1;

  DWORD available = 0;
  const BYTE* source = devctl::pictureBytes(token, &available);
  if (!source || available < static_cast<DWORD>(count)) return -1;
  char* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(count)));
  if (!copy) return -1;
  std::memcpy(copy, source, static_cast<std::size_t>(count));
  *bytes = copy;
  return 0;
}

bool MovieCtlZamoOCX::command(LONG commandId) {
  if (!control_) return false;
  VARIANT parameter{};
  return control_->CommandPresenter(connection_, commandId, &parameter) >= 0;
}

int MovieCtlZamoOCX::move(LONG moving, LONG stop, unsigned leadMs, unsigned holdMs) {
  const bool wasReading = isReading();
  if (wasReading) stopReading();
  if (leadMs) Sleep(leadMs);
  if (!command(moving)) {
    // The reader runs again, or the player would show a playing camera whose frames stopped.
    if (wasReading) startReading();
    return -1;
  }
  Sleep(holdMs);
  command(stop);
  Sleep(kStopRepeatMs);
  const int stopped = command(stop) ? 0 : -1;
  return wasReading ? startReading() : stopped;
}

int MovieCtlZamoOCX::zoom(int direction) {
  return move(direction > 0 ? PRESENTER_CMD_ZOOM_TELE : PRESENTER_CMD_ZOOM_WIDE, PRESENTER_CMD_ZOOM_STOP, kZoomLeadMs,
              kZoomHoldMs);
}

int MovieCtlZamoOCX::brightness(int direction) {
  const LONG moving = direction > 0   ? PRESENTER_CMD_IRIS_OPEN
                      : direction < 0 ? PRESENTER_CMD_IRIS_CLOSE
                                      : PRESENTER_CMD_IRIS_NORMAL;
  return move(moving, PRESENTER_CMD_IRIS_STOP, 0, kIrisHoldMs);
}

int MovieCtlZamoOCX::focus(int direction) {
  if (direction == 0) return command(PRESENTER_CMD_AUTO_FOCUS) ? 0 : -1;
  if (!command(direction > 0 ? PRESENTER_CMD_FOCUS_UP : PRESENTER_CMD_FOCUS_DOWN)) return -1;
  command(PRESENTER_CMD_FOCUS_STOP);
  return 0;
}

MovieCtl* createCameraSource(void* parameter) {
  try {
    auto source = std::make_unique<MovieCtlZamoOCX>();
    if (source->open(parameter) != 0) return nullptr;
    return source.release();
  } catch (...) {
    return nullptr;
  }
}
