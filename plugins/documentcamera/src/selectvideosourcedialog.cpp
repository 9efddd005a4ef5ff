/*
 * Builds a small form with a label, a combo box and OK/Cancel, then adds one row per device in the
 * order of the list. Because the rows are neither sorted nor filtered, the row number read through
 * currentIndex is also the index into that list.
 */
#include "selectvideosourcedialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_Dialog::setupUi(QDialog* Dialog) {
  if (Dialog->objectName().isEmpty()) Dialog->setObjectName(QStringLiteral("Dialog"));
  Dialog->resize(329, 134);
  // This widget has a set geometry and the dialog itself has no layout, so the contents keep their
  // size if the dialog is resized.
  layoutWidget = new QWidget(Dialog);
  layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
  layoutWidget->setGeometry(QRect(10, 10, 311, 111));
  verticalLayout = new QVBoxLayout(layoutWidget);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  // Made without a parent; addLayout below hands it to verticalLayout.
  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  label = new QLabel(layoutWidget);
  label->setObjectName(QStringLiteral("label"));
  horizontalLayout->addWidget(label);
  horizontalSpacer = new QSpacerItem(68, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer);
  verticalLayout->addLayout(horizontalLayout);
  comboBox = new QComboBox(layoutWidget);
  comboBox->setObjectName(QStringLiteral("comboBox"));
  verticalLayout->addWidget(comboBox);
  buttonBox = new QDialogButtonBox(layoutWidget);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  buttonBox->setOrientation(Qt::Horizontal);
  buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
  verticalLayout->addWidget(buttonBox);
  // Sets the label's text, so it must come after the label is created.
  retranslateUi(Dialog);
  QObject::connect(buttonBox, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
  QObject::connect(buttonBox, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
  QMetaObject::connectSlotsByName(Dialog);
}

void Ui_Dialog::retranslateUi(QDialog* Dialog) {
  Dialog->setWindowTitle(QCoreApplication::translate("Dialog", "Dialog", nullptr));
  label->setText(QCoreApplication::translate("Dialog", "Please select a device:", nullptr));
}

CSelectVideoSourceDialog::CSelectVideoSourceDialog(const DeviceList& devices, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags()) {
  // Replaces the whole set of flags, so no minimise or maximise button is asked for.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  setupUi(this);
  for (const DeviceEntry& entry : devices) comboBox->addItem(QString::fromStdU16String(entry.displayName));
}

// Gives -1 when the device list was empty; otherwise row 0 is current until the user picks
// another.
int CSelectVideoSourceDialog::currentIndex() const { return comboBox->currentIndex(); }
