#pragma once
// Finds, checks and loads the plug-ins of the installed-plug-ins folder and drives their life.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class CPluginStartGuard;
class IPlugin;
class QPluginLoader;

// The verification text that plug-ins built against this host export, and that the loader expects.
const char* velliqorPluginVerificationData();

class CPluginManagerEx : public QObject {
  Q_OBJECT
public:
  struct LoadedPlugin {
    QString file;
    IPlugin* plugin = nullptr;
    bool isSetUp = false;      // setUp was called (and tearDown is due)
    bool setUpResult = false;  // what setUp answered
  };

  CPluginManagerEx();
  ~CPluginManagerEx() override;

  // Folder of the installed plug-in packages: $ZAMO_PLUGIN_DIR, else <program folder>/../plugins,
  // unless set explicitly.
  static QString getInstalledPluginsHome();
  static void setInstalledPluginsHome(const QString& folder);

  // The plug-in libraries of the folder: lib*.so directly in it and in each package folder.
  static QStringList findPluginFiles(const QString& folder);

  // Loads and checks one library; on refusal answers null and sets errorText.
  IPlugin* loadPlugin(const QString& file, QString* errorText);
  // Loads every plug-in library of the installed-plug-ins folder (other libraries are left alone);
  // refusals go to errors(). A plug-in file that was being loaded or started (set up, told the
  // language at start-up) when an earlier start of the host died, or stopped when an earlier quit
  // died, is left out, and named in errors(), until it is installed again.
  void loadAll();
  // Calls onInstallation for plug-ins new to this host (remembered in the host settings), then
  // initialize and setUp. From then on each language change reaches retranslatePluginUi, after the
  // plug-ins' own translators have reloaded.
  void setUpAll();
  // Closes the pages of the plug-in's own page types (as closing a page does), then calls
  // onUninstallation and tearDown of the plug-in and forgets its installation.
  bool uninstall(const QString& pluginId);
  // At quit: closes the pages of each plug-in's own page types (as uninstall does), in reverse order,
  // while every plug-in is still set up.
  void closePluginPages();
  // tearDown of every plug-in in reverse order, then the plug-in objects are destroyed.
  void tearDownAll();

  QList<LoadedPlugin> plugins() const { return plugins_; }
  IPlugin* findPlugin(const QString& pluginId) const;
  QStringList errors() const { return errors_; }

private:
  void retranslate(const QString& locale, bool initial);
  void reportError(const QString& error);
  // The file a plug-in with this id (when it has one) or this very object was loaded from; empty when
  // none was.
  QString fileOfPlugin(const QString& pluginId, const QObject* instance) const;
  bool isLoadedInstance(const QObject* instance) const;

  QList<LoadedPlugin> plugins_;
  std::vector<std::unique_ptr<QPluginLoader>> loaders_;
  QStringList errors_;
  std::unique_ptr<CPluginStartGuard> startGuard_;
};
