#include "libraryprobe.h"

#include <dlfcn.h>
#include <elf.h>

#include <QFile>
#include <cstring>

namespace {

template <class T>
bool readAt(QFile& file, qint64 offset, T* out) {
  return file.seek(offset) && file.read(reinterpret_cast<char*>(out), sizeof(T)) == static_cast<qint64>(sizeof(T));
}

}  // namespace

QString elfMappingDefect(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();  // the loader says why
  const qint64 size = file.size();
  Elf64_Ehdr header{};
  if (!readAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64) {
    return QString();
  }
  const auto cutShort = [&](quint64 needed) {
    return QStringLiteral("the file is cut short: it holds %1 bytes, its header describes %2").arg(size).arg(needed);
  };
  if (header.e_phentsize != sizeof(Elf64_Phdr)) return QStringLiteral("its program header table is malformed");
  const quint64 tableEnd = header.e_phoff + quint64(header.e_phnum) * sizeof(Elf64_Phdr);
  if (header.e_phoff > quint64(size) || tableEnd > quint64(size)) return cutShort(tableEnd);
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    if (!readAt(file, qint64(header.e_phoff + quint64(i) * sizeof(Elf64_Phdr)), &segment)) return cutShort(tableEnd);
    if (segment.p_type != PT_LOAD) continue;
    const quint64 end = segment.p_offset + segment.p_filesz;
    if (end < segment.p_offset || end > quint64(size)) return cutShort(end);
  }
  return QString();
}

CLibraryHandle::CLibraryHandle(const QString& file) : file_(file) {
  handle_ = dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle_) takeError();
}

CLibraryHandle::~CLibraryHandle() {
  if (handle_) dlclose(handle_);
}

void* CLibraryHandle::symbol(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* found = dlsym(handle_, name);
  if (!found) takeError();
  return found;
}

void CLibraryHandle::takeError() {
  const char* why = dlerror();
  error_ = QString::fromLocal8Bit(why ? why : "refused by the dynamic loader");
  // The loader starts with the file name, which the caller names already.
  if (error_.startsWith(file_ + QStringLiteral(": "))) error_.remove(0, file_.size() + 2);
}
