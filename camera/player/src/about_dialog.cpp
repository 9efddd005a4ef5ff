/*
 * Builds a small fixed-size box whose children are placed by hand in font-based units, with no
 * layout, and which closes as accepted through its one button.
 */
#include "about_dialog.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace memo {

namespace {
// Dialog units of the box's font, about 1.75 pixels across and 1.6 down.
QRect dialogUnits(int x, int y, int width, int height) {
  // Multiplying before dividing keeps the fraction until the end: a width of 235 gives 1645 / 4 =
  // 411 pixels, while 7 / 4 alone would be 1.
  return QRect(x * 7 / 4, y * 8 / 5, width * 7 / 4, height * 8 / 5);
}
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("ZamoPlayerのﾊﾞｰｼﾞｮﾝ情報"));
  setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
  setFixedSize(dialogUnits(0, 0, 235, 55).size());

  // The dialog is the parent of each child made here and deletes them with itself.
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  icon->move(dialogUnits(11, 17, 0, 0).topLeft());

  auto* name = new QLabel(QStringLiteral("ZamoPlayer 8.11"), this);
  name->setObjectName(QStringLiteral("version"));
  name->setGeometry(dialogUnits(40, 10, 119, 8));

  auto* note = new QLabel(QStringLiteral("書画カメラ プレーヤー"), this);
  note->setObjectName(QStringLiteral("note"));
  note->setGeometry(dialogUnits(40, 25, 119, 8));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setGeometry(dialogUnits(178, 7, 50, 14));
  // Enter presses the default button.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace memo
