/*
 * Answers a single locale query: the name that belongs to a numeric locale identifier, taken from
 * a fixed table. GetLocaleInfoW checks its arguments, scans the table for the identifier, then
 * either reports the room needed or copies the name out. A return of 0 means failure, with the
 * reason in the last error.
 */
#include "winsys/locale.h"

#include <string_view>

#include "winsys/errors.h"

namespace {

struct LocaleName {
  LCID lcid;
  std::u16string_view name;
};

// The scan stops at the first match, so an identifier must appear only once.
constexpr LocaleName kLocales[] = {
    {0x0404, u"zh-TW"}, {0x0405, u"cs-CZ"}, {0x0406, u"da-DK"}, {0x0407, u"de-DE"}, {0x0408, u"el-GR"},
    {0x0409, u"en-US"}, {0x040A, u"es-ES_tradnl"}, {0x040B, u"fi-FI"}, {0x040C, u"fr-FR"}, {0x040E, u"hu-HU"},
    {0x0410, u"it-IT"}, {0x0411, u"ja-JP"}, {0x0412, u"ko-KR"}, {0x0413, u"nl-NL"}, {0x0414, u"nb-NO"},
    {0x0415, u"pl-PL"}, {0x0416, u"pt-BR"}, {0x0419, u"ru-RU"}, {0x041D, u"sv-SE"}, {0x041F, u"tr-TR"},
    {0x0804, u"zh-CN"}, {0x0807, u"de-CH"}, {0x0809, u"en-GB"}, {0x080A, u"es-MX"}, {0x080C, u"fr-BE"},
    {0x0810, u"it-CH"}, {0x0813, u"nl-BE"}, {0x0814, u"nn-NO"}, {0x0816, u"pt-PT"}, {0x0C04, u"zh-HK"},
    {0x0C07, u"de-AT"}, {0x0C09, u"en-AU"}, {0x0C0A, u"es-ES"}, {0x0C0C, u"fr-CA"}, {0x1004, u"zh-SG"},
    {0x1007, u"de-LU"}, {0x1009, u"en-CA"}, {0x100A, u"es-GT"}, {0x100C, u"fr-CH"}, {0x1404, u"zh-MO"},
    {0x1407, u"de-LI"}, {0x1409, u"en-NZ"}, {0x140A, u"es-CR"}, {0x140C, u"fr-LU"}, {0x1809, u"en-IE"},
    {0x180A, u"es-PA"}, {0x180C, u"fr-MC"}, {0x1C09, u"en-ZA"}, {0x1C0A, u"es-DO"}, {0x2009, u"en-JM"},
    {0x200A, u"es-VE"}, {0x2409, u"en-029"}, {0x240A, u"es-CO"}, {0x2809, u"en-BZ"}, {0x280A, u"es-PE"},
    {0x2C09, u"en-TT"}, {0x2C0A, u"es-AR"}, {0x3009, u"en-ZW"}, {0x300A, u"es-EC"}, {0x3409, u"en-PH"},
    {0x340A, u"es-CL"}, {0x380A, u"es-UY"}, {0x3C0A, u"es-PY"}, {0x400A, u"es-BO"}, {0x440A, u"es-SV"},
    {0x480A, u"es-HN"}, {0x4C0A, u"es-NI"}, {0x500A, u"es-PR"},
};

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  // A null buffer is accepted only with size 0, which asks for the length.
  if (type != LOCALE_SNAME || size < 0 || (size > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const LocaleName& entry : kLocales) {
    if (entry.lcid != locale) continue;
    // Counts the terminator: "en-US" has 5 characters, so 6 is returned and a size of 5 is refused
    // with nothing written.
    const int needed = static_cast<int>(entry.name.size()) + 1;
    if (size == 0) return needed;
    if (size < needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    entry.name.copy(data, entry.name.size());
    // string_view::copy writes no terminator, so it is added here.
    data[entry.name.size()] = u'\0';
    return needed;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}
