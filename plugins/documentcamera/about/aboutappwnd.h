#pragma once
// The About box of a plug-in: a caption, the plug-in's rich text and an Ok button.
#include <QDialog>
#include <QSize>
#include <QString>

class CAboutAppWnd : public QDialog {
  Q_OBJECT
public:
  explicit CAboutAppWnd(QWidget* parent);
};

// What differs per plug-in; every plug-in that shows the dialog defines it once.
struct CAboutAppContent {
  QString richText;
  QSize size;
};
CAboutAppContent aboutAppContent();

// Builds the rich text: the icon and title as the heading, then the body (when there is one)
// followed by gapBreaks line breaks, then the two lines of the rights notice.
QString makeAboutRichText(const QString& iconResource, const QString& altText, const QString& title,
                          const QString& body, int gapBreaks);

// Opens a new About dialog over parent without waiting; it lives until its parent goes.
bool showAboutAppWnd(QWidget* parent);
