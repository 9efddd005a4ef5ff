#pragma once
#include <QString>

// The language of the help page: the host's "locale" setting as it stands, or "en" when it is missing.
QString readHelpLocale();
