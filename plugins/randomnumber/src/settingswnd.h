#pragma once
// The settings dialog of the random-number tool: the number of drums the slot machine opens with.
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QSpinBox;

// The dialog's form: a caption, the drum count and OK / Cancel.
class Ui_Dialog {
public:
  QDialogButtonBox* buttonBox = nullptr;
  QSpinBox* spinBox = nullptr;
  QLabel* label = nullptr;

  void setupUi(QDialog* Dialog);
  void retranslateUi(QDialog* Dialog);
};

class CSettingsWnd : public QDialog {
  Q_OBJECT
public:
  explicit CSettingsWnd(QWidget* parent);

  QSpinBox* spinBox() const { return m_ui.spinBox; }

public slots:
  void setValue();
  // Checks a typed drum count; a bad one is reported and the count goes back to 3.
  void inputDigitCheck(const QString& text);
  void accept() override;

private:
  Ui_Dialog m_ui;
};
