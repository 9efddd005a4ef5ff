// The language part of CWinRecognizer: the table of host language keys to the languages of the
// installed recognizers, and the choice of the recognition language.
#include <QMap>

#include "com/safearray.h"
#include "inkobjects.h"
#include "legacylocaletable.h"
#include "velliqor/languagemanager.h"
#include "winrecognizer.h"
#include "winsys/locale.h"
#include "winsys/version.h"

namespace {

// The first key in key order whose value is value; empty when none is.
QString keyOfValue(const QMap<QString, QString>& map, const QString& value) {
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    if (it.value() == value) return it.key();
  }
  return QString();
}

// GetVersionExW needs the structure size filled in before the call. A failed call counts as a
// system without names, which sends the lookup to the fixed table.
bool systemHasLocaleNames() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExW(&info) && info.dwMajorVersion >= 6;
}

// The locale name of a language identifier ("de-DE"); empty when it has none.
QString localeName(int lcid, bool fromSystem) {
  if (!fromSystem) return legacyLocaleName(lcid);
  // The first call has no buffer and only asks for the length, which includes the terminating
  // zero. For "de-DE" that is 6, and the return at the end takes one off to give five characters.
  const int length = GetLocaleInfoW(static_cast<LCID>(lcid), LOCALE_SNAME, nullptr, 0);
  if (length <= 0) return QString();
  std::u16string buffer(static_cast<size_t>(length), u'\0');
  if (GetLocaleInfoW(static_cast<LCID>(lcid), LOCALE_SNAME, buffer.data(), length) <= 0) return QString();
  return QString::fromUtf16(buffer.data(), length - 1);
}

// The language identifiers of a recognizer, in array order.
QList<int> languagesOf(IInkRecognizer* recognizer) {
  QList<int> languages;
  com::Variant value;
  // Only an array of 16-bit integers is read; a failed call or another type gives an empty list,
  // so the recognizer adds no language.
  if (FAILED(recognizer->get_Languages(value.out())) || value.vt != (VT_ARRAY | VT_I2) || !value.parray) return languages;
  LONG lower = 0;
  LONG upper = -1;
  SafeArrayGetLBound(value.parray, 1, &lower);
  SafeArrayGetUBound(value.parray, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(value.parray, &data))) break;
    // The data pointer stands at the element with index lower, hence the subtraction. Going
    // through USHORT keeps identifiers from 0x8000 upwards positive; as negative numbers they
    // would fall under the 0x400 limit in buildLanguageTable.
    languages.append(static_cast<USHORT>(static_cast<const SHORT*>(data)[i - lower]));
    SafeArrayUnaccessData(value.parray);
  }
  return languages;
}

}  // namespace

// Collects one identifier for each host language key from all installed recognizers. A recognizer
// that cannot be fetched is skipped and the rest still count; without the collection itself the
// table stays as it was.
void CWinRecognizer::buildLanguageTable() {
  const bool fromSystem = systemHasLocaleNames();
  const CLanguageManager languageManager;
  const QMap<QString, QString> localeMap = languageManager.getLocaleMap();
  auto recognizers = createInkObject<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers);
  LONG count = 0;
  if (!recognizers || FAILED(recognizers->get_Count(&count))) return;
  for (LONG index = 0; index < count; ++index) {
    com::ComPtr<IInkRecognizer> recognizer;
    if (FAILED(recognizers->Item(index, recognizer.out())) || !recognizer) continue;
    for (int lcid : languagesOf(recognizer.get())) {
      if (lcid < 0x400) continue;  // a language without a region
      QString name = localeName(lcid, fromSystem);
      if (fromSystem && name.isEmpty()) continue;
      // The host's map is searched with an underscore: "de-DE" becomes "de_DE", and when no key
      // has that value, "de" is tried.
      if (name.size() > 2) name[2] = QLatin1Char('_');
      QString key = keyOfValue(localeMap, name);
      if (key.isEmpty()) key = keyOfValue(localeMap, name.left(2));
      if (key.isEmpty()) continue;
      auto entry = m_languages.find(key);
      if (entry == m_languages.end()) {
        m_languages.insert(key, lcid);
      } else if (entry.value() > lcid) {
        // The lowest identifier wins whatever the installation order: if 0x809 and 0x409 both end
        // at the same key, 0x409 stays.
        entry.value() = lcid;
      }
    }
  }
}

// Needs the table from buildLanguageTable, since an empty one makes each lookup give 0, the mark
// for no language. Only m_langId changes here; the recognizer context is left alone.
void CWinRecognizer::selectLanguageFromUi() {
  const CLanguageManager languageManager;
  const QMap<QString, QString> localeMap = languageManager.getLocaleMap();
  const auto lcidOf = [&](const QString& locale) {
    const QString key = keyOfValue(localeMap, locale);
    return key.isEmpty() ? 0 : m_languages.value(key, 0);
  };
  m_langId = lcidOf(languageManager.currentLocale());
  if (m_langId == 0) m_langId = lcidOf(QStringLiteral("en"));
}

QStringList CWinRecognizer::getLanguages() const { return m_languages.keys(); }

// Goes from identifier back to key, because m_langId holds only the number.
QString CWinRecognizer::getCurrentLanguage() const {
  if (m_langId == 0) return QString();
  for (auto it = m_languages.cbegin(); it != m_languages.cend(); ++it) {
    if (it.value() == m_langId) return it.key();
  }
  return QString();
}

// Takes a host key such as "English", not a locale. The context and m_langId are replaced only
// after the new recognizer and its context both exist, so a false result leaves the previous
// language working.
bool CWinRecognizer::setLanguage(const QString& language) {
  const auto entry = m_languages.constFind(language);
  if (entry == m_languages.cend()) return false;
  com::ComPtr<IInkRecognizer> recognizer = createDefaultRecognizer(entry.value());
  if (!recognizer) return false;
  com::ComPtr<IInkRecognizerContext> context;
  if (FAILED(recognizer->CreateRecognizerContext(context.out())) || !context) return false;
  m_pRecognizerContext = context;
  m_langId = entry.value();
  return true;
}
