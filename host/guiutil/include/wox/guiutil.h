#pragma once
// The host's GUI-utility library: message boxes and string tables for the system's programs.
// Texts are UTF-16, as the programs' own wide strings.
#include <map>
#include <string>

namespace wox {

// Button and icon codes of the box type, and the answers, as the Windows message box numbers them.
enum : int {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a modal message box owned by window (may be null) and answers the button chosen. A type of
// -1 shows a plain box with OK. The box goes to the process's message-box sink (winsys): a Qt message
// box once the GUI program has installed one, standard error otherwise, a recorder in tests.
int messageBox(void* window, const std::u16string& text, const std::u16string& caption, int type);

// Copies the text of a string-table entry into text; answers its length, 0 when there is no entry.
int loadString(std::u16string& text, unsigned int id);

// Adds entries to the process's string table (a program registers its own table at start).
void registerStringTable(const std::map<unsigned int, std::u16string>& table);

}  // namespace wox
