/*
 * Judges from a library's ELF headers whether the dynamic loader may have it, and wraps the
 * loader's own open, look-up and error calls. libraryFileDefect opens the file, compares its
 * header with that of the running library, and passes descriptor, size and header to ElfFileCheck.
 * That class goes through program headers, dynamic section and section headers in this order and
 * stops at the first defect. An empty text means that no defect was found or that the loader is
 * left to give the reason.
 */
#include "libraryprobe.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstring>

#include "winsys/regular_file.h"

namespace {

template <class T>
bool readAt(int fd, quint64 offset, T* out) {
  return ::pread(fd, out, sizeof(T), static_cast<off_t>(offset)) == static_cast<ssize_t>(sizeof(T));
}

// What stands at path instead of a regular file, in words.
QString nonRegularKind(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("something that cannot be looked at");
  if (S_ISFIFO(st.st_mode)) return QStringLiteral("a named pipe");
  if (S_ISSOCK(st.st_mode)) return QStringLiteral("a socket");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("a device");
  if (S_ISDIR(st.st_mode)) return QStringLiteral("a folder");
  return QStringLiteral("no regular file");
}

// The ELF header of the library this code runs in: the loader maps it at the library's base.
const Elf64_Ehdr& ownHeader() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&libraryFileDefect), &info);
  return *static_cast<const Elf64_Ehdr*>(info.dli_fbase);
}

QString machineName(quint16 machine) {
  switch (machine) {
    case EM_386: return QStringLiteral("x86");
    case EM_X86_64: return QStringLiteral("x86-64");
    case EM_ARM: return QStringLiteral("32-bit ARM");
    case EM_AARCH64: return QStringLiteral("64-bit ARM");
    case EM_RISCV: return QStringLiteral("RISC-V");
    case EM_PPC64: return QStringLiteral("64-bit PowerPC");
    case EM_S390: return QStringLiteral("S/390");
    case EM_MIPS: return QStringLiteral("MIPS");
    default: return QStringLiteral("ELF machine %1").arg(machine);
  }
}

// Borrows the descriptor and the header, so both must outlive the object; libraryFileDefect holds
// them as locals while defect() runs.
class ElfFileCheck {
public:
  ElfFileCheck(int fd, quint64 size, const Elf64_Ehdr& header) : fd_(fd), size_(size), header_(header) {}

  QString defect() const {
    // The table is walked in steps of sizeof(Elf64_Phdr), so with another entry size the reads
    // after the first would land in the wrong place.
    if (header_.e_phentsize != sizeof(Elf64_Phdr)) return QStringLiteral("its program header table is malformed");
    const quint64 phEnd = header_.e_phoff + quint64(header_.e_phnum) * sizeof(Elf64_Phdr);
    // Testing e_phoff on its own catches an offset so large that the sum would wrap round to a
    // small number.
    if (header_.e_phoff > size_ || phEnd > size_) return cutShort(phEnd);
    const QString segments = segmentDefect();
    return segments.isEmpty() ? sectionDefect() : segments;
  }

private:
  QString cutShort(quint64 needed) const {
    return QStringLiteral("the file is cut short: it holds %1 bytes, its header describes %2").arg(size_).arg(needed);
  }
  // The first test catches a sum that wraps past 64 bits. In a file of 1000 bytes, offset 900 with
  // length 100 ends exactly at the end and passes; length 101 does not.
  bool beyondEnd(quint64 offset, quint64 length) const { return offset + length < offset || offset + length > size_; }

  QString segmentDefect() const {
    for (int i = 0; i < header_.e_phnum; ++i) {
      Elf64_Phdr segment{};
      if (!readAt(fd_, header_.e_phoff + quint64(i) * sizeof(Elf64_Phdr), &segment)) return cutShort(size_ + 1);
      if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
      if (beyondEnd(segment.p_offset, segment.p_filesz)) return cutShort(segment.p_offset + segment.p_filesz);
      if (segment.p_type == PT_DYNAMIC) {
        const QString dynamic = dynamicDefect(segment);
        if (!dynamic.isEmpty()) return dynamic;
      }
    }
    return QString();
  }

  // Every library carries its symbols, their names and a hash table to find them; a section damaged
  // so far that one is missing leaves the loader's tables unset.
  QString dynamicDefect(const Elf64_Phdr& segment) const {
    bool strings = false, symbols = false, hash = false;
    // Reads whole entries only: with 16-byte entries, a segment of 40 bytes is read at 0 and 16,
    // and the 8 bytes left over are ignored.
    for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= segment.p_filesz; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry{};
      if (!readAt(fd_, segment.p_offset + at, &entry)) break;
      // DT_NULL ends the table, so the three flags can be judged only here; a table that runs out
      // or cannot be read before it counts as having no end.
      if (entry.d_tag == DT_NULL) {
        if (at == 0) return QStringLiteral("its dynamic section is empty");
        if (strings && symbols && hash) return QString();
        return QStringLiteral("its dynamic section is damaged: it names no %1")
            .arg(!symbols ? QStringLiteral("symbol table") : !strings ? QStringLiteral("string table")
                                                                       : QStringLiteral("symbol hash table"));
      }
      strings |= entry.d_tag == DT_STRTAB;
      symbols |= entry.d_tag == DT_SYMTAB;
      hash |= entry.d_tag == DT_HASH || entry.d_tag == DT_GNU_HASH;
    }
    return QStringLiteral("its dynamic section is damaged: it has no end");
  }

  // The plug-in metadata lies in a section: a file cut after its segments has lost it.
  QString sectionDefect() const {
    // A library stripped of its section table can still load, since loading goes by segments.
    if (header_.e_shoff == 0 || header_.e_shnum == 0) return QString();
    if (header_.e_shentsize != sizeof(Elf64_Shdr)) return QStringLiteral("its section header table is malformed");
    const quint64 shEnd = header_.e_shoff + quint64(header_.e_shnum) * sizeof(Elf64_Shdr);
    if (header_.e_shoff > size_ || shEnd > size_) return cutShort(shEnd);
    for (int i = 0; i < header_.e_shnum; ++i) {
      Elf64_Shdr section{};
      if (!readAt(fd_, header_.e_shoff + quint64(i) * sizeof(Elf64_Shdr), &section)) return cutShort(shEnd);
      // A NOBITS section such as .bss takes no room in the file, so its size must not be measured
      // against it.
      if (section.sh_type == SHT_NOBITS || section.sh_type == SHT_NULL) continue;
      if (beyondEnd(section.sh_offset, section.sh_size)) return cutShort(section.sh_offset + section.sh_size);
    }
    return QString();
  }

  int fd_;
  quint64 size_;
  const Elf64_Ehdr& header_;
};

}  // namespace

QString libraryFileDefect(const QString& path) {
  winsys::UniqueFd fd;
  switch (winsys::openRegularFile(QFile::encodeName(path).toStdString(), fd)) {
    case winsys::OpenResult::Opened: break;
    case winsys::OpenResult::Refused:
      return QStringLiteral("it is not a regular file but %1").arg(nonRegularKind(path));
    case winsys::OpenResult::Missing:
    case winsys::OpenResult::Failed: return QString();  // the loader says why
  }
  struct stat st {};
  Elf64_Ehdr header{};
  const Elf64_Ehdr& own = ownHeader();
  // Class and byte order are compared before the machine, which means nothing without them: 62
  // read in the wrong byte order would be 15872.
  if (::fstat(fd.get(), &st) != 0 || !readAt(fd.get(), 0, &header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != own.e_ident[EI_DATA]) {
    return QString();
  }
  if (header.e_machine != own.e_machine) {
    return QStringLiteral("it is built for another processor (%1); this host runs on %2")
        .arg(machineName(header.e_machine), machineName(own.e_machine));
  }
  return ElfFileCheck(fd.get(), quint64(st.st_size), header).defect();
}

CLibraryHandle::CLibraryHandle(const QString& file) : file_(file) {
  handle_ = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) takeError();
}

CLibraryHandle::~CLibraryHandle() {
  // dlopen counts its users: the library stays mapped while something else, such as a
  // QPluginLoader, has it open.
  if (handle_) dlclose(handle_);
}

void* CLibraryHandle::symbol(const char* name) {
  if (!handle_) return nullptr;
  // Clears an older message, so that takeError finds only one that belongs to this look-up.
  dlerror();
  void* found = dlsym(handle_, name);
  if (!found) takeError();
  return found;
}

// dlerror hands out its message once and then forgets it, so this must run right after the failed
// call. For the file /a/libx.so, "/a/libx.so: undefined symbol: f" is kept as "undefined symbol:
// f"; the 2 covers colon and blank.
void CLibraryHandle::takeError() {
  const char* why = dlerror();
  error_ = QString::fromLocal8Bit(why ? why : "refused by the dynamic loader");
  // The loader starts with the file name, which the caller names already.
  if (error_.startsWith(file_ + QStringLiteral(": "))) error_.remove(0, file_.size() + 2);
}
