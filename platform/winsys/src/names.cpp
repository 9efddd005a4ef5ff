/*
 * Answers the computer and user name queries by fetching a name into a std::string and copying it
 * to the caller's buffer. A null or too small buffer makes the call fail, but *size then holds the
 * room needed. On success the two functions count differently: GetComputerNameA reports the length
 * without the terminating zero, GetUserNameA with it.
 */
#include "winsys/names.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "user_account.h"
#include "winsys/errors.h"

namespace {

bool hostName(std::string& name) {
  char buffer[HOST_NAME_MAX + 1] = {};
  // The last byte is withheld from the call and stays zero, so the text is terminated even if the
  // name fills the rest.
  if (gethostname(buffer, sizeof buffer - 1) != 0) return false;
  name = buffer;
  return true;
}

bool userName(std::string& name) {
  winsys::detail::UserAccount account;
  if (!winsys::detail::currentUserAccount(account) || account.name.empty()) return false;
  name = account.name;
  return true;
}

}  // namespace

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  std::string name;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!hostName(name)) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // A name of 5 characters needs *size to be at least 6, which is also the value answered on
  // failure.
  if (!buffer || *size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  std::string name;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!userName(name)) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = needed;
  return TRUE;
}
