/*
 * Builds a notice with a message row above a single OK button, whose click ends the dialog as
 * accepted. The window flags come from the helper that the settings dialog uses too, so both look
 * alike.
 */
#include "notificationdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "settingsdialog.h"

Notification::Notification(QWidget* parent) : QDialog(parent), m_pOkButton(new QPushButton(tr("OK"), this)) {
  setHandwritingDialogFlags(this);
  setWindowTitle(tr("Notification"));
  auto* layout = new QVBoxLayout(this);
  auto* message = new QHBoxLayout;
  message->addWidget(new QLabel(tr("Restart the Dravelin Software in order to reflect the setting"), this));
  auto* buttons = new QHBoxLayout;
  // Equal expanding spacers on both sides keep the button in the middle when a longer translated
  // message widens the dialog.
  buttons->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
  buttons->addWidget(m_pOkButton);
  buttons->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
  layout->addLayout(message);
  layout->addLayout(buttons);
  connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
}
