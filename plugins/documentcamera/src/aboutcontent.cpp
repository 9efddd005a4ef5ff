// The About box text and size of the document-camera plug-in.
#include "aboutappwnd.h"

CAboutAppContent aboutAppContent() {
  return CAboutAppContent{
      makeAboutRichText(QStringLiteral(":images/zamodevice.png"), QStringLiteral("zamotopic icon"),
                        QStringLiteral("ZAMO Document Camera topic "),
                        QStringLiteral("Cooperates with the ZAMO Document Camera."), 3),
      QSize(420, 190)};
}
