/*
 * Paints the control through a Qt window: a paint event makes a painter and passes it with the
 * window's area to the control, which also creates such windows on request through makeWindow.
 */
#include "presenter_view.h"

#include <QPainter>

#include "presenter_ctrl.h"

CZM_ZozivoravIvuView::CZM_ZozivoravIvuView(CZM_ZozivoravIvuCtrl& control, QWidget* parent)
    : ObjectWindow(control, parent), control_(control) {}

void CZM_ZozivoravIvuView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  control_.OnDraw(painter, rect());
}

void CZM_ZozivoravIvuCtrl::OnDraw(QPainter& painter, const QRect& bounds) {
  // The background goes first, as filling it later would cover the ellipse.
  painter.fillRect(bounds, Qt::white);
  painter.drawEllipse(bounds);
}

HRESULT CZM_ZozivoravIvuCtrl::CreateControlWindow(QWidget* parent, QWidget** window) {
  return makeWindow<CZM_ZozivoravIvuView>(*this, parent, window);
}
