/*
 * Builds the drum-count form by hand and moves the count between the settings file, the spin box
 * and the globals that the slot machine reads. Opening the dialog loads the stored count; OK runs
 * accept(), which stores the new one through setValue() before the dialog closes. Cancel skips
 * setValue(), so neither the file nor g_bUpdateValue changes.
 */
#include "settingswnd.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>

#include "errorbox.h"
#include "slotsettings.h"

void Ui_Dialog::setupUi(QDialog* Dialog) {
  if (Dialog->objectName().isEmpty()) Dialog->setObjectName(QStringLiteral("Dialog"));
  Dialog->resize(241, 96);
  Dialog->setMaximumSize(QSize(254, 136));
  buttonBox = new QDialogButtonBox(Dialog);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  buttonBox->setGeometry(QRect(10, 60, 221, 32));
  buttonBox->setOrientation(Qt::Horizontal);
  buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
  buttonBox->setCenterButtons(true);
  spinBox = new QSpinBox(Dialog);
  spinBox->setObjectName(QStringLiteral("spinBox"));
  spinBox->setGeometry(QRect(100, 30, 41, 21));
  QFont spinFont;
  spinFont.setPointSize(10);
  spinBox->setFont(spinFont);
  spinBox->setLayoutDirection(Qt::LeftToRight);
  spinBox->setAutoFillBackground(false);
  spinBox->setMinimum(1);
  // The range is set before the value because a spin box clamps to its current limits; it also
  // keeps the count within 1 to 7.
  spinBox->setMaximum(kMaxDigits);
  spinBox->setValue(kDefaultDigits);
  label = new QLabel(Dialog);
  label->setObjectName(QStringLiteral("label"));
  label->setGeometry(QRect(20, 10, 201, 20));
  QFont labelFont;
  labelFont.setPointSize(10);
  labelFont.setBold(false);
  labelFont.setItalic(false);
  labelFont.setWeight(50);
  labelFont.setKerning(false);
  label->setFont(labelFont);
  label->setMouseTracking(true);
  label->setAlignment(Qt::AlignCenter);
  retranslateUi(Dialog);
  // accept() is virtual, so this reaches CSettingsWnd::accept() and the count is stored before
  // closing.
  QObject::connect(buttonBox, SIGNAL(accepted()), Dialog, SLOT(accept()));
  QObject::connect(buttonBox, SIGNAL(rejected()), Dialog, SLOT(reject()));
  QMetaObject::connectSlotsByName(Dialog);
}

void Ui_Dialog::retranslateUi(QDialog* Dialog) {
  Dialog->setWindowTitle(QCoreApplication::translate("Dialog", "RandomNumber settings"));
  label->setText(QCoreApplication::translate("Dialog", "default number of figures"));
}

CSettingsWnd::CSettingsWnd(QWidget* parent) : QDialog(parent, Qt::WindowFlags()) {
  const int stored = readStoredDigits();
  m_ui.setupUi(this);
  g_settingsDigit = stored;
  m_ui.spinBox->setValue(g_settingsDigit);
  activateWindow();
}

void CSettingsWnd::setValue() {
  g_settingsDigit = m_ui.spinBox->value();
  // A failed write is only reported: the new count stays in g_settingsDigit and still applies to
  // the next show in this process.
  if (!writeStoredDigits(g_settingsDigit)) showErrorBox(tr("error"), tr("The settings could not be saved."));
  g_bUpdateValue = true;
}

void CSettingsWnd::accept() {
  setValue();
  QDialog::accept();
}

// The tests run from coarse to fine and the first failure decides the message: "-1" fails on the
// minus sign as a non-digit, "12" fails on range.
void CSettingsWnd::inputDigitCheck(const QString& text) {
  QString error;
  if (text.isEmpty()) {
    error = tr("Input check error.");
  } else if (text.contains(QRegularExpression(QStringLiteral("\\D")))) {
    error = tr("Digit check error.");
  } else {
    // A number too large for int makes toInt() return 0, so it is caught by the lower bound.
    const int count = text.toInt();
    if (count < 1 || count > kMaxDigits) error = tr("Range check error.");
  }
  if (error.isEmpty()) return;
  showErrorBox(tr("error"), error);
  m_ui.spinBox->setValue(kDefaultDigits);
  m_ui.spinBox->setFocus();
}
