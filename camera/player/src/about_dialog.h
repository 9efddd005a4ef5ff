#pragma once
// The player's About box: program icon, name and version, one OK button.
#include <QDialog>

namespace memo {

class CAboutDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace memo
