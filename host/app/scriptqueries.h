#pragma once
// What a script can ask of the running host, for programs that drive it from outside (tests with
// real pointer input, the run command). Each answer is one line of text; empty when there is none.
#include <QString>
#include <QStringList>

class CMainWindow;
class CVelliqorCore;

// "<topic type>: <component type>..." of the page shown now.
QString describeCurrentPage(CVelliqorCore& core);
// Saves the picture of the first picture component of the page shown; false when it has none.
bool savePagePicture(CVelliqorCore& core, const QString& file);
// The page number that the window shows ("page <n> of <m>").
QString describePageNumber(CMainWindow& window);
// "<title>: <text>" of the message box that is open.
QString describeMessageBox();
// Every text the window shows, "<place>:<text>" each, in the window's order: "menu" titles, their
// "entry" texts (each menu fills itself first, as when it opens; submenus follow their entry), the
// strips' "tool" entries and "label"s, the "topic" rows and the "title"s of the strips and docks.
QStringList shownTexts(CMainWindow& window);
// "<x> <y> <width> <height> [...]" in screen pixels of what the user would point at:
//   window         the main window, then its native window and "translucent" or "opaque"
//   tool <name>    the strips' button of a board tool or an action (its name or its text)
//   topic <row>    a row of the topic list
//   bar <n>        the n-th button (from 0) of the floating bar that is shown (a page's context bar)
//   text <text>    a shown label with exactly that text (a note a plug-in puts over the page)
//   menu <text>    a title of the menu bar, else an item of the menu that is open, with that text
QString locateOnScreen(const QString& what, CMainWindow& window);
