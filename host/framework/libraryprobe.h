#pragma once
// Looks at a shared library before and while the dynamic loader takes it.
#include <QString>

// Why the file must not be handed to the dynamic loader, or an empty text. Only a regular file (links
// followed) is looked at: a named pipe would block its opener for ever. The loader maps each loadable
// segment from the file as its header describes it, and it silently passes over a library built for
// another processor ("No such file"), so both are told here; so is a file cut short below what its
// headers describe (the loader faults while mapping it, or, cut after its segments, it loses its
// plug-in metadata), and a dynamic section without the tables every library has. Anything that is
// no ELF file of this host's class and byte order is left to the loader, which gives its own reason.
QString libraryFileDefect(const QString& file);

// A library opened through the dynamic loader while alive, locally and with every symbol bound at
// once: a library that needs what no library defines is refused here instead of ending the process
// at its first call. error() holds the loader's own reason when opening or a look-up failed.
class CLibraryHandle {
public:
  explicit CLibraryHandle(const QString& file);
  ~CLibraryHandle();
  CLibraryHandle(const CLibraryHandle&) = delete;
  CLibraryHandle& operator=(const CLibraryHandle&) = delete;

  bool isOpen() const { return handle_ != nullptr; }
  void* symbol(const char* name);
  QString error() const { return error_; }

private:
  void takeError();

  QString file_;
  void* handle_ = nullptr;
  QString error_;
};
