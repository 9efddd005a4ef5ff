// Libraries that the host must refuse or survive: each is built with one of the defines below.
#include <unistd.h>

#include <QObject>
#include <QtPlugin>
#include <csignal>

#include <boost/shared_ptr.hpp>

#include "velliqor/document.h"
#include "velliqor/plugin.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"

#if defined(CRASH_ON_PAGE_CLOSE)
// A page of the plug-in's own type that ends the host when it is closed.
class CCrashingTopic : public CTopic {
public:
  CCrashingTopic() : CTopic(QStringLiteral("crashing")) { appendNewPaper(); }
  ~CCrashingTopic() override { std::raise(SIGSEGV); }
};
#endif

class CBadPlugIn : public CAbstractPlugin {
  Q_OBJECT
#if defined(BAD_INTERFACE_ID)
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.2")
#else
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
#endif
  Q_INTERFACES(IPlugin)
public:
  QString getID() const override;
#if defined(CRASH_ON_SETUP)
  bool setUp() override {
    std::raise(SIGSEGV);
    return false;
  }
#elif defined(HANG_ON_SETUP)
  bool setUp() override {
    for (;;) pause();
  }
#elif defined(CRASH_ON_RETRANSLATE)
  void retranslatePluginUi(const QString&, bool) override { std::raise(SIGSEGV); }
#elif defined(CRASH_ON_TEARDOWN)
  void tearDown() override { std::raise(SIGSEGV); }
#elif defined(CRASH_ON_PAGE_CLOSE)
  bool setUp() override {
    CVelliqor::getWorkspace()->getCurrentDocument()->addTopic(boost::shared_ptr<CTopic>(new CCrashingTopic));
    return true;
  }
#endif
};

#if defined(UNRESOLVED_FUNCTION)
// A function that no library defines, called only once the host has the plug-in: bound lazily, the
// library would load and the call would end the host.
extern "C" const char* velliqor_test_missing_function();
QString CBadPlugIn::getID() const { return QString::fromLatin1(velliqor_test_missing_function()); }
#else
QString CBadPlugIn::getID() const { return QStringLiteral("bad"); }
#endif

#if defined(CRASH_ON_LOAD)
// Dies while the dynamic loader runs the library's initialisers, as a damaged library may.
static const bool crashesOnLoad = (std::raise(SIGSEGV), true);
#endif

#if defined(BAD_VERIFICATION)
extern "C" Q_DECL_EXPORT const char* qt_plugin_query_verification_data() {
  return "pattern=QT_PLUGIN_VERIFICATION_DATA\nversion=4.5.2\ndebug=false\nbuildkey=Windows msvc release full-config";
}
#elif !defined(NO_VERIFICATION)
extern "C" Q_DECL_EXPORT const char* qt_plugin_query_verification_data() { return VELLIQOR_PLUGIN_VERIFICATION_DATA; }
#endif

#if defined(UNRESOLVED_SYMBOL)
// Needs a variable that no library defines: the dynamic loader refuses the whole library.
extern "C" int velliqor_test_missing_symbol;
extern "C" Q_DECL_EXPORT int velliqorTestUseMissingSymbol() { return velliqor_test_missing_symbol; }
#endif

#include "badplugins.moc"
