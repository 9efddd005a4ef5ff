#pragma once
// The one setting of the random-number tool, the number of digit drums, and where it is kept.
#include <QString>

// The drum count read from or written to the settings file.
extern int g_settingsDigit;
// Set when the slot machine is to take g_settingsDigit as its drum count at its next show.
extern bool g_bUpdateValue;

// The settings file's name within the settings folder.
extern const char* const STR_XML_FILENAME;

constexpr int kDefaultDigits = 3;
constexpr int kMaxDigits = 7;

// <application data>/Korvane Software Engineering/velliqor, created when missing; the home folder
// when there is no application-data folder or the folder cannot be created.
QString getPlatformSettingsDir();
// The settings file: the settings folder + STR_XML_FILENAME.
QString settingsFilePath();

// The stored drum count; kDefaultDigits when the file, the value or a usable number is missing.
int readStoredDigits();
// Stores count in the settings file, keeping everything else it holds; false when it could not be written.
bool writeStoredDigits(int count);
