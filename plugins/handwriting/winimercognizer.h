#pragma once
// The placeholder that takes the place of the host's input-method recognizer while the system's ink
// recognizers do the recognition.
#include "velliqor/recognizer.h"

class CWinImeRcognizer : public CImeRecognizer {
public:
  QString getName() const override { return QStringLiteral("OS standard"); }
  bool usesInputPanel() const override { return false; }
  void setInputMode(int) override {}
};
