/*
 * Shows a plug-in's About dialog and builds the rich text for it. The constructor fetches text and
 * size from aboutAppContent(), which each plug-in defines and which can use makeAboutRichText for
 * the markup. showAboutAppWnd creates the dialog on the heap, shows it and returns at once.
 */
#include "aboutappwnd.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const char kRightsReserved[] = "All rights reserved.";
const char kRightsHolder[] = "Copyright (C) 2010 ZaviravOror Co., Ltd.";
}  // namespace

QString makeAboutRichText(const QString& iconResource, const QString& altText, const QString& title,
                          const QString& body, int gapBreaks) {
  // The three-argument arg() fills the markers in one pass, so a "%1" inside a title stays as it
  // is.
  QString text = QStringLiteral("<dl><dt><img src=\"%1\" alt=\"%2\" />%3</dt>").arg(iconResource, altText, title);
  const QString notice = QStringLiteral("%1<br />%2").arg(kRightsReserved, kRightsHolder);
  if (body.isEmpty()) {
    text += notice + QStringLiteral("<br /><br>");
  } else {
    // A gapBreaks of 3 puts three breaks after the body; 0 puts the notice right behind it.
    text += QStringLiteral("<dd><br />") + body + QStringLiteral("<br />").repeated(gapBreaks) + notice +
            QStringLiteral("<br />");
  }
  text += QStringLiteral("<div style=\"text-align: right;\"> </div></dd></dl>");
  return text;
}

CAboutAppWnd::CAboutAppWnd(QWidget* parent) : QDialog(parent, Qt::WindowFlags()) {
  const CAboutAppContent content = aboutAppContent();
  auto* layout = new QVBoxLayout;
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(tr("About Plugins"), nullptr, Qt::WindowFlags());
  auto* browser = new QTextBrowser(this);
  browser->setHtml(content.richText);
  browser->setReadOnly(true);
  browser->setOpenExternalLinks(true);
  auto* ok = new QPushButton(tr("Ok"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::close);
  layout->addWidget(caption);
  layout->addWidget(browser);
  layout->addWidget(ok);
  setWindowTitle(tr("About Plugins"));
  // Adds to the flags QDialog has set instead of replacing them.
  setWindowFlags(windowFlags() | Qt::Dialog);
  setWindowModality(Qt::WindowModal);
  // Makes the dialog the parent of the caption, which was created without one.
  setLayout(layout);
  resize(content.size);
}

bool showAboutAppWnd(QWidget* parent) {
  auto* dialog = new CAboutAppWnd(parent);
  // Closing only hides the dialog; it goes with its parent. Without a parent nothing would ever
  // free it, so it goes when closed.
  if (!parent) dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return true;
}
