#pragma once
// Locale names of the recognizer languages on systems older than major version 6, whose locale
// service has no names.
#include <QString>

// The name ("en-US") of a language identifier; empty when the table has none.
QString legacyLocaleName(int lcid);
