#pragma once
// A plug-in's own code runs in the host's process while it is loaded, started and stopped, and a
// damaged or faulty library can end (or hang) the process there, at every start or quit alike. The
// plug-in under way is marked in the host settings until it is done: the next start finds the mark of
// a start or quit that died, and from then on that plug-in file is left out, and named, until it is
// installed again (its file changes).
#include <QString>

class CPluginStartGuard {
public:
  enum class Stage { Loading, Starting, Stopping };  // stored as numbers

  // Takes over the marks of starts that died, and forgets left-out files that were installed again.
  CPluginStartGuard();

  // Why file is left out, or an empty text.
  QString leftOutReason(const QString& file) const;

  // file is under way in stage while a Mark lives; the mark is on disk before the plug-in's code runs.
  class Mark {
  public:
    Mark(const QString& file, Stage stage);
    ~Mark();
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
  };
};
