#pragma once
// Locale names of Windows language identifiers (LCIDs), from a built-in table of the common locales.
#include "winsys/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCTYPE LOCALE_SNAME = 0x5C;

// Only LOCALE_SNAME is offered. With size 0: the length needed including the terminator. Otherwise the
// name with its terminator; 0 with ERROR_INSUFFICIENT_BUFFER when it does not fit, ERROR_INVALID_PARAMETER
// for an unknown locale or another type.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
