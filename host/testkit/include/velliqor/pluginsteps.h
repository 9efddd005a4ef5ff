#pragma once
// Steps that tests of plug-ins share: loading a built package through the host's real loader and
// looking at the About dialogs of the shared plug-in frame. Failures count against the running test.
#include <gtest/gtest.h>

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>
#include <initializer_list>
#include <utility>

#include "velliqor/plugin.h"
#include "velliqor/testkit.h"

namespace pluginsteps {

// Installs the package as the build made it and loads its plug-in lib<name>.so; a refusal fails the
// test with the loader's message. Null on refusal.
inline IPlugin* loadBuiltPlugin(CHostTestKit& kit, const QString& package, const QString& name) {
  QString error;
  IPlugin* plugin = kit.installBuiltPackage(package, name, &error);
  EXPECT_TRUE(plugin) << error.toStdString();
  return plugin;
}

// The same, followed by the host's set-up of every loaded plug-in.
inline IPlugin* loadAndSetUpBuiltPlugin(CHostTestKit& kit, const QString& package, const QString& name) {
  IPlugin* plugin = loadBuiltPlugin(kit, package, name);
  kit.pluginManager().setUpAll();
  return plugin;
}

// Checks the plug-in's answers to qt_metacast: each class or interface name with the pointer expected.
inline void expectMetacasts(IPlugin& plugin, std::initializer_list<std::pair<const char*, void*>> cases) {
  for (const auto& c : cases) EXPECT_EQ(plugin.qt_metacast(c.first), c.second) << (c.first ? c.first : "null");
}

// Checks an About dialog of the plug-in frame: shown, of the given size, under the frame's title, with
// a text browser that holds each of the texts.
inline void expectAboutDialog(const QDialog& dialog, const QSize& size, const QStringList& texts = {}) {
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.size(), size);
  EXPECT_EQ(dialog.windowTitle(), "About Plugins");
  const QTextBrowser* browser = dialog.findChild<QTextBrowser*>();
  ASSERT_TRUE(browser);
  const QString shown = browser->toPlainText();
  for (const QString& text : texts) EXPECT_TRUE(shown.contains(text)) << shown.toStdString();
}

// Asks the plug-in for its About box twice on parent: each request opens a new dialog, checked as
// above. Answers the dialogs found on parent.
inline QList<QDialog*> showAboutTwice(IPlugin& plugin, QWidget& parent, const QSize& size,
                                      const QStringList& texts = {}) {
  EXPECT_TRUE(plugin.hasAbout());
  EXPECT_TRUE(plugin.showAbout(&parent));
  EXPECT_TRUE(plugin.showAbout(&parent));
  const QList<QDialog*> dialogs = parent.findChildren<QDialog*>();
  EXPECT_EQ(dialogs.size(), 2);
  for (const QDialog* dialog : dialogs) expectAboutDialog(*dialog, size, texts);
  return dialogs;
}

// The HTML of an About dialog's browser; empty when it has none.
inline QString aboutHtml(const QDialog& dialog) {
  const QTextBrowser* browser = dialog.findChild<QTextBrowser*>();
  return browser ? browser->toHtml() : QString();
}

}  // namespace pluginsteps
