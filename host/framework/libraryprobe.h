#pragma once
// Looks at a shared library before and while the dynamic loader takes it.
#include <QString>

// Why the file must not be handed to the dynamic loader, or an empty text. The loader maps each
// loadable segment from the file as its header describes it: a file cut short below a segment's end
// makes it fault while mapping (the process dies), so that is refused here. Anything that is no
// 64-bit ELF file at all is left to the loader, which refuses it with its own reason.
QString elfMappingDefect(const QString& file);

// A library opened through the dynamic loader (lazily, locally) while alive. error() holds the
// loader's own reason when opening or a look-up failed.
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
