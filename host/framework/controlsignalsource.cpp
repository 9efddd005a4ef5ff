#include "velliqor/controlsignalsource.h"

CControlSignalSource* CControlSignalSource::get() {
  // Lives for the whole process: plug-in objects may still disconnect from it at exit.
  static CControlSignalSource* source = new CControlSignalSource;
  return source;
}
