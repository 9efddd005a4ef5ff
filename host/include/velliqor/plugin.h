/*
 * Defines the contract between the host and a plug-in library: an abstract QObject interface, the
 * identifier string that casts to it go by, and a text describing the Qt build. CAbstractPlugin
 * overrides the whole interface, so a concrete plug-in overrides just what it needs. The plug-in
 * manager calls onInstallation for a plug-in new to the host, then initialize and setUp, and
 * tearDown at the end.
 */
#pragma once
// The plug-in interface the host loads and drives.
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtPlugin>

class QWidget;

#define VELLIQOR_PLUGIN_IID "jp.zaviravoror.dravelin.cpluginex/1.3"

// The verification text of the Qt build a library is compiled with; the host loads only plug-ins
// whose text equals its own.
#define VELLIQOR_QT_BUILD_KEY "x86_64 linux g++ full-config"
// The adjacent literals join into one string of four lines, pattern, version, debug and buildkey,
// with no newline after the last. QT_VERSION_STR is expanded where the macro is used, so each
// library carries the version of the Qt headers it was compiled with.
#define VELLIQOR_PLUGIN_VERIFICATION_DATA \
  "pattern=QT_PLUGIN_VERIFICATION_DATA\nversion=" QT_VERSION_STR "\ndebug=false\nbuildkey=" VELLIQOR_QT_BUILD_KEY

// Plug-ins call and override these methods through the vtable, so adding, removing or reordering
// virtuals requires rebuilding every plug-in; the verification text describes only the Qt build
// and stays the same.
class IPlugin : public QObject {
  Q_OBJECT
public:
  explicit IPlugin(QObject* parent = nullptr) : QObject(parent) {}
  ~IPlugin() override = default;

  virtual bool setUp() = 0;
  // Due once setUp has been called, whatever setUp answered.
  virtual void tearDown() = 0;
  virtual QString getID() const = 0;
  virtual bool initialize(QString* errorText) = 0;
  virtual QString getPluginName() const = 0;
  virtual QString getPluginDescription() const = 0;
  virtual QIcon getPluginIcon() const = 0;
  virtual bool isEnabled() const = 0;
  virtual void setEnabled(bool on) = 0;
  virtual bool hasSettingsUi() const = 0;
  virtual bool showSettingsUi(QWidget* parent) = 0;
  virtual bool hasAbout() const = 0;
  virtual bool showAbout(QWidget* parent) = 0;
  virtual bool hasHelp() const = 0;
  virtual bool showHelp(QWidget* parent) = 0;
  virtual QVariant getPropertyValue(const QString& name) const = 0;
  virtual QStringList getPropertyNames() const = 0;
  virtual bool setPropertyValue(const QString& name, const QVariant& value) = 0;
  virtual void onInstallation() = 0;
  // Runs before tearDown, while the plug-in is still set up.
  virtual void onUninstallation() = 0;
  virtual void retranslatePluginUi(const QString& locale, bool initial) = 0;
};

// Lets qobject_cast find IPlugin by the identifier string; it must precede the Q_INTERFACES below.
Q_DECLARE_INTERFACE(IPlugin, VELLIQOR_PLUGIN_IID)

// Base of every plug-in object, with the host's defaults.
class CAbstractPlugin : public IPlugin {
  Q_OBJECT
  Q_INTERFACES(IPlugin)
public:
  explicit CAbstractPlugin(QObject* parent = nullptr);
  ~CAbstractPlugin() override;

  bool setUp() override;
  void tearDown() override;
  QString getID() const override;
  bool initialize(QString* errorText) override;
  QString getPluginName() const override;
  QString getPluginDescription() const override;
  QIcon getPluginIcon() const override;
  bool isEnabled() const override;
  void setEnabled(bool on) override;
  bool hasSettingsUi() const override;
  bool showSettingsUi(QWidget* parent) override;
  bool hasAbout() const override;
  bool showAbout(QWidget* parent) override;
  bool hasHelp() const override;
  bool showHelp(QWidget* parent) override;
  QVariant getPropertyValue(const QString& name) const override;
  QStringList getPropertyNames() const override;
  bool setPropertyValue(const QString& name, const QVariant& value) override;
  void onInstallation() override;
  void onUninstallation() override;
  void retranslatePluginUi(const QString& locale, bool initial) override;

private:
  bool enabled_ = true;
  QVariantMap properties_;
};
