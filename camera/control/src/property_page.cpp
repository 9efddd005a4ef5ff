/*
 * Shows a fixed-size page with one placeholder text. The page object makes its window through
 * makeWindow, and the window sizes itself and its label in dialog units converted to pixels with
 * its own font.
 */
#include "property_page.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>

#include "module_resources.h"

namespace {
// The page's size in dialog units and the font they are measured in.
constexpr int kWidthUnits = 250;
constexpr int kHeightUnits = 62;
constexpr int kMarginUnits = 7;
constexpr char kFontFamily[] = "MS UI Gothic";
constexpr int kFontPoints = 9;

// Dialog units: a quarter of the font's average character width across, an eighth of its height down.
QSize dialogUnits(const QFont& font, int across, int down) {
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The 52 letters divided by 26 give twice the average width, and adding 1 before halving rounds
  // it. A width of 338 gives 13, then 14 / 2 = 7, so 250 units across become 250 * 7 / 4 = 437
  // pixels.
  const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  return {across * average / 4, down * metrics.height() / 8};
}

// The page offers no members of its own, but its base class needs a table that outlives every
// page, hence the static.
const com::DispatchTable<CZM_ZozivoravIvuPropPage>& noMembers() {
  static const com::DispatchTable<CZM_ZozivoravIvuPropPage> table(resources::kPageTypeName);
  return table;
}
}  // namespace

CZM_ZozivoravIvuPropPageDialog::CZM_ZozivoravIvuPropPageDialog(CZM_ZozivoravIvuPropPage& page, QWidget* parent)
    : ObjectWindow(page, parent) {
  setWindowTitle(QString::fromUtf8(resources::kPageCaption));
  // The font must be set before the sizes are worked out, because dialogUnits measures the font
  // the window has at that moment.
  setFont(QFont(QString::fromLatin1(kFontFamily), kFontPoints));
  setFixedSize(dialogUnits(font(), kWidthUnits, kHeightUnits));
  const QSize margin = dialogUnits(font(), kMarginUnits, kMarginUnits);
  auto* placeholder = new QLabel(QString::fromUtf8(resources::kPagePlaceholder), this);
  placeholder->setWordWrap(true);
  placeholder->setGeometry(margin.width(), margin.height(), width() - 2 * margin.width(),
                           height() - 2 * margin.height());
}

CZM_ZozivoravIvuPropPage::CZM_ZozivoravIvuPropPage(com::ModuleCounter& module)
    : WindowedObject(module, IID_IDispatch, noMembers()) {}

HRESULT CZM_ZozivoravIvuPropPage::CreateControlWindow(QWidget* parent, QWidget** window) {
  return makeWindow<CZM_ZozivoravIvuPropPageDialog>(*this, parent, window);
}
