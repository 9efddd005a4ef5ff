#pragma once
// Tells the user that a changed setting takes effect at the host's next start.
#include <QDialog>

class QPushButton;

class Notification : public QDialog {
  Q_OBJECT
public:
  explicit Notification(QWidget* parent);

private:
  QPushButton* m_pOkButton;
};
