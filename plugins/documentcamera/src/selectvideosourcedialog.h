#pragma once
// A small modal dialog in which the user picks one camera device by its display name.
#include <QDialog>

#include "devicelist.h"

class QComboBox;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

// The form "Dialog": a label, a combo box of device names and OK/Cancel.
class Ui_Dialog {
public:
  QWidget* layoutWidget;
  QVBoxLayout* verticalLayout;
  QHBoxLayout* horizontalLayout;
  QLabel* label;
  QSpacerItem* horizontalSpacer;
  QComboBox* comboBox;
  QDialogButtonBox* buttonBox;

  void setupUi(QDialog* Dialog);
  void retranslateUi(QDialog* Dialog);
};

class CSelectVideoSourceDialog : public QDialog, private Ui_Dialog {
public:
  CSelectVideoSourceDialog(const DeviceList& devices, QWidget* parent);
  // The chosen row, which is the index of the entry in the list given.
  int currentIndex() const;
  QComboBox* deviceBox() const { return comboBox; }
  QDialogButtonBox* buttons() const { return buttonBox; }
};
