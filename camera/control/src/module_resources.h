#pragma once
// Texts and pictures of the control module.
#include <QImage>

namespace resources {

constexpr char kControlTypeName[] = "ZM_ZozivoravIvu Control";
constexpr char kPageTypeName[] = "ZM_ZozivoravIvu Property Page";
constexpr char kPageCaption[] = "全般";
constexpr char kPagePlaceholder[] = "コントロールのプロパティを設定する項目は、このページに置きます。";
constexpr char kTypeLibraryName[] = "ZM_ZozivoravIvuLib";

// The toolbox picture (16 by 15) and the resource id under which it is registered.
constexpr int kToolboxBitmapId = 1;
QImage toolboxPicture();

}  // namespace resources
