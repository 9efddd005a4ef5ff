#pragma once
// The camera source: the presenter control hosted in this process. It reserves the camera against
// other camera programs, opens the driver of the first camera model that answers, connects, and runs
// the zoom, brightness and focus sequences; its frames come from the control's picture commands.
#include <memory>

#include "movie_ctl.h"

class CZm_presenterwinctrl;

constexpr int kMaxFrameBytes = 1048576;

class MovieCtlZamoOCX : public MovieCtl {
public:
  MovieCtlZamoOCX();
  ~MovieCtlZamoOCX() override;

  // -1 when another program holds the camera, no model answers, no connection comes or the picture
  // mode is refused. A failed open keeps nothing; an open of a source opened before starts afresh.
  int open(void* parameter) override;
  int close() override;
  int start(void* parameter) override;
  int zoom(int direction) override;
  int brightness(int direction) override;
  int focus(int direction) override;
  bool isConnected() override;
  int getFrame(char** bytes, int* size) override;

  CZm_presenterwinctrl* control() const { return control_.get(); }
  int model() const { return model_; }
  int connection() const { return connection_; }

private:
  // Disconnects and closes the driver; the control and the reservation stay.
  void closeCamera();
  // Closes the camera and lets it go; the control stays.
  void releaseCamera();
  // CommandPresenter with a zeroed parameter; true when its result is not negative.
  bool command(LONG commandId);
  // The reader stops, leadMs pause, the moving command, holdMs pause, the stop command twice 50 ms
  // apart; then the reader runs again when it ran before.
  int move(LONG moving, LONG stop, unsigned leadMs, unsigned holdMs);

  std::unique_ptr<CZm_presenterwinctrl> control_;
  int model_ = 0;
  int connection_ = 0;
};
