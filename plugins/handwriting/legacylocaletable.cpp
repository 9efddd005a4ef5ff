/*
 * Translates a numeric language identifier into a locale name by scanning a constant table from
 * the top, and gives a null string when no row matches. Nothing is cached or changed, so calls do
 * not depend on each other.
 */
#include "legacylocaletable.h"

namespace {
struct LegacyLocale {
  const char* name;
  int lcid;
};

// The low ten bits of an identifier are the language and the bits above them the region: 0x409 and
// 0x809 share 0x009 and differ only in region. No identifier occurs twice, so the order of the
// rows does not affect the result.
constexpr LegacyLocale LEGACY_LOCALE_TABLE[] = {
    {"en-US", 0x409},  {"en-PH", 0x3409}, {"de-DE", 0x407},  {"de-AT", 0xC07},  {"de-LU", 0x1007},
    {"fr-FR", 0x40C},  {"fr-BE", 0x80C},  {"fr-CA", 0xC0C},  {"fr-LU", 0x140C}, {"fr-MC", 0x180C},
    {"fr-CH", 0x100C}, {"ja-JP", 0x411},  {"ko-KR", 0x412},  {"zh-CN", 0x804},  {"zh-SG", 0x1004},
    {"zh-TW", 0x404},  {"zh-HK", 0xC04},  {"zh-MO", 0x1404}, {"en-GB", 0x809},  {"en-IE", 0x1809},
    {"en-BZ", 0x2809}, {"en-029", 0x2409}, {"en-JM", 0x2009}, {"en-NZ", 0x1409}, {"en-ZA", 0x1C09},
    {"en-TT", 0x2C09}, {"en-ZW", 0x3009}, {"es-MX", 0x80A},  {"it-IT", 0x410},  {"de-CH", 0x807},
    {"de-LI", 0x1407}, {"es-ES", 0xC0A},  {"es-BO", 0x400A}, {"es-CL", 0x340A}, {"es-CO", 0x240A},
    {"es-CR", 0x140A}, {"es-DO", 0x1C0A}, {"es-EC", 0x300A}, {"es-SV", 0x440A}, {"es-GT", 0x100A},
    {"es-HN", 0x480A}, {"es-NI", 0x4C0A}, {"es-PA", 0x180A}, {"es-PE", 0x280A}, {"es-PR", 0x500A},
    {"es-ES_tradnl", 0x40A}, {"es-VE", 0x200A}, {"en-AU", 0xC09}, {"es-AR", 0x2C0A}, {"es-PY", 0x3C0A},
    {"es-UY", 0x380A}, {"en-CA", 0x1009},
};
// Adding or dropping a row stops the build until this count is changed with it.
static_assert(sizeof LEGACY_LOCALE_TABLE / sizeof LEGACY_LOCALE_TABLE[0] == 52, "52 legacy locales");
}  // namespace

QString legacyLocaleName(int lcid) {
  for (const LegacyLocale& row : LEGACY_LOCALE_TABLE) {
    if (row.lcid == lcid) return QString::fromLatin1(row.name);
  }
  return QString();
}
