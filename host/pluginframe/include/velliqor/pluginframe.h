#pragma once
// What every plug-in of the host shares.
//
// A plug-in library declares one plug-in class:
//
//   class CMyPlugIn : public CAbstractPlugin {
//     Q_OBJECT
//     Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
//     Q_INTERFACES(IPlugin)
//     ...
//   };
//
// and writes VELLIQOR_PLUGIN_VERIFICATION() once in one of its sources. moc then exports
// qt_plugin_instance, which keeps the one plug-in object behind a guarded pointer (a new one is made
// only after the host destroyed the last), and qt_metacast answers, in this order, the class name,
// further base classes (such as "IExternalDeviceProvider"), the interface id, then the base class.
#include <QList>
#include <QString>

#include "velliqor/plugin.h"

class CAction;
class QTranslator;

#define VELLIQOR_PLUGIN_VERIFICATION()                                                   \
  extern "C" Q_DECL_EXPORT const char* qt_plugin_query_verification_data() {             \
    return VELLIQOR_PLUGIN_VERIFICATION_DATA;                                            \
  }

class CPluginFrame {
public:
  // The common set-up: registers each action in order and places it under menuId. Stops at the
  // first refused registration (that action gets no menu entry) and answers false then. The
  // refused action and those after it are destroyed and leave the list, so that the list names
  // only what the host holds.
  static bool setUpActions(QList<CAction*>& actions, const QString& menuId);
  // The common tear-down: unregisters every action by name; the host's last reference goes with it.
  static void tearDownActions(const QList<CAction*>& actions);
};

// A plug-in's translator that follows the host's language setting.
class CPluginTranslation {
public:
  // packageFolder: the plug-in's folder under the installed-plug-ins home; prefix: the start of
  // its translation files' names ("<prefix><language>.qm").
  CPluginTranslation(const QString& packageFolder, const QString& prefix);
  ~CPluginTranslation();
  CPluginTranslation(const CPluginTranslation&) = delete;
  CPluginTranslation& operator=(const CPluginTranslation&) = delete;

  // Removes the translator when installed, loads the file of the host's language (a missing file
  // leaves the texts untranslated) and installs it again.
  void reload();
  bool isInstalled() const { return installed_; }
  QString fileName(const QString& language) const;

  // "ja" when the host setting "locale" says exactly "ja", else "en".
  static QString hostLanguage();

private:
  QString packageFolder_;
  QString prefix_;
  QTranslator* translator_;
  bool installed_ = false;
};
