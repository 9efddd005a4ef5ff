#pragma once
// The plug-in's settings: one check box, whether to use the system recognizer.
#include <QDialog>

class QCheckBox;
class QPushButton;

class Settings : public QDialog {
  Q_OBJECT
public:
  explicit Settings(QWidget* parent);
  void setUseRecognition(bool on);
  bool useRecognition() const;
  void disableUseRecognition();

private:
  QPushButton* m_pOkButton;
  QPushButton* m_pCancelButton;
  QCheckBox* m_pCheckBox;
};

// The window flags of the plug-in's dialogs: no context help, a fixed size.
void setHandwritingDialogFlags(QDialog* dialog);
