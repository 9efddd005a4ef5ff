#pragma once
// Message boxes of a Qt GUI program: a modal QMessageBox on the GUI thread, stderr elsewhere.
#include "winsys/message_box.h"

namespace qtglue {

class QtMessageBoxSink : public winsys::MessageBoxSink {
public:
  int show(const winsys::MessageBoxRequest& request) override;
};

// Makes every MessageBoxA/W of the process use a QtMessageBoxSink (call once a QApplication exists).
void installQtMessageBoxSink();

}  // namespace qtglue
