#pragma once
// Selection of the components shown in the view.
#include <QRectF>

class CSelectionManager {
public:
  // Selects every component of the shown page (notify: tell the view to repaint).
  void selectAll(bool notify);
  void clearSelection();
  // Union of the selected components' scene rectangles (empty when none is selected).
  QRectF selectedItemsRect() const;
  int selectedCount() const;
};
