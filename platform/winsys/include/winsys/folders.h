#pragma once
// Special folders (from the XDG folders) and the temporary folder.
//
//   CSIDL_PERSONAL        the documents folder: $XDG_DOCUMENTS_DIR, else its entry in
//                         $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents
//   CSIDL_APPDATA         the user's settings: $XDG_CONFIG_HOME, else ~/.config
//   CSIDL_LOCAL_APPDATA   the user's data: $XDG_DATA_HOME, else ~/.local/share
//   CSIDL_COMMON_APPDATA  data of all users: the first folder of $XDG_DATA_DIRS, else /usr/local/share
//
// A folder is answered whether it exists or not; CSIDL_FLAG_CREATE (or create) makes it with its
// missing parents.
#include <string>

#include "winsys/types.h"

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

struct HWND__;

// path has room for 260 characters, the size every caller gives. A longer folder path fails (E_FAIL);
// an unknown folder gives E_INVALIDARG (0x80070057). The owner window and the token are not used.
HRESULT SHGetFolderPathA(HWND__* owner, int folder, HANDLE token, DWORD flags, LPSTR path);
BOOL SHGetSpecialFolderPathA(HWND__* owner, LPSTR path, int folder, BOOL create);

// $TMPDIR when it names an absolute folder, else /tmp; always with a trailing '/'. Returns the
// length without the terminator, or, when the buffer is too small, the size needed with it.
DWORD GetTempPathA(DWORD size, LPSTR buffer);

namespace winsys {

// The folder's path; empty with the last error set when the folder is unknown, no home folder is
// found or the folder cannot be created.
std::string specialFolderPath(int folder, bool create);

std::string tempPath();

}  // namespace winsys
