/*
 * Builds a dialog around one check box and lets the caller set and read its state; stored settings
 * are not touched here. OK and Cancel differ only in the dialog's result. The box is not put back
 * on Cancel, so the caller has to look at that result before using the state.
 */
#include "settingsdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Changes single bits of the present flags, so the window type is kept. Qt hides a widget whose
// flags change, so this belongs before the dialog is shown.
void setHandwritingDialogFlags(QDialog* dialog) {
  dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::CustomizeWindowHint |
                         Qt::MSWindowsFixedSizeDialogHint);
}

Settings::Settings(QWidget* parent)
    : QDialog(parent),
      m_pOkButton(new QPushButton(tr("OK"), this)),
      m_pCancelButton(new QPushButton(tr("Cancel"), this)),
      m_pCheckBox(new QCheckBox(tr("Use Windows Handwriting Text Recognition"), this)) {
  setHandwritingDialogFlags(this);
  setWindowTitle(tr("Setting"));
  auto* layout = new QVBoxLayout(this);
  auto* options = new QHBoxLayout;
  options->addWidget(m_pCheckBox);
  auto* buttons = new QHBoxLayout;
  buttons->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
  buttons->addWidget(m_pOkButton);
  buttons->addWidget(m_pCancelButton);
  buttons->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
  layout->addLayout(options);
  layout->addLayout(buttons);
  connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Settings::setUseRecognition(bool on) { m_pCheckBox->setChecked(on); }
bool Settings::useRecognition() const { return m_pCheckBox->isChecked(); }
// Greys the box out but leaves its check mark, which has to be cleared separately through
// setUseRecognition.
void Settings::disableUseRecognition() { m_pCheckBox->setEnabled(false); }
