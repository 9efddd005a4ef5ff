#pragma once
// The player's string table: numbered error messages, window title and save-dialog texts.
#include <string>

namespace memo {

enum StringId : unsigned {
  IDS_DOC_TEMPLATE = 1,
  IDS_DEVICE_INIT_FAILED = 505,     // VD005
  IDS_START_FAILED = 507,           // VD002
  IDS_DEVICE_UNSUPPORTED = 508,     // VD007
  IDS_MOVIE_UNSUPPORTED = 509,      // VD006
  IDS_DEVICE_NOT_FOUND = 511,       // VD004
  IDS_VIDEO_START_FAILED = 512,     // VD009
  IDS_PICTURE_FAILED = 516,         // VD013
  IDS_PROCESS_FAILED = 517,         // VD001
  IDS_MAIN_TITLE = 57344,
  IDS_SAVE_FILTER = 61450,
  IDS_SAVE_TITLE = 61451,
};

// Adds the player's texts to the process's string table (idempotent).
void registerPlayerStrings();

// The text of a string id in UTF-8 (the table is registered first); empty when there is none.
std::string loadText(unsigned id);

}  // namespace memo
