#pragma once
// The translation language of a plug-in whose translation files are named <prefix><language>.qm.
#include <QString>

// Reads the host's "locale" setting. The full locale wins when folder holds its file, else its
// first two letters when that file is there; a Norwegian Bokmål "nb" locale without either file
// falls back to "no"; everything else, a missing or null setting included, gives "en".
QString pickTranslationLanguage(const QString& folder, const QString& prefix);
