/*
 * Loads the picture from Qt's resource system; a failed load yields a null QImage.
 */
#include "module_resources.h"

QImage resources::toolboxPicture() { return QImage(QStringLiteral(":/zm_zozivoravivu/toolbox.xpm")); }
