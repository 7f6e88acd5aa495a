#pragma once

namespace kit {
class TFont;
} // namespace kit

// The program's four fonts. PFONTES makes them once, after the screen-width
// test and before the main window exists (it needs the QApplication); the
// program owns them for the whole run and never releases them, and every
// screen uses them by pointer. Until PFONTES has run they are null.
namespace ui {

// "MS Sans Serif", height 14, bold (700): bar-button captions, header bands,
// emphasised labels, check boxes and entry fields of the dialogs.
extern const kit::TFont* FBOLD;
// "MS Sans Serif", height 14, the mapper's default weight: every dialog's
// font and its plain labels.
extern const kit::TFont* FNORMAL;
// "Courier New", width 8, height 14: message text in the line editor and the
// line-entry dialog.
extern const kit::TFont* FFIXA;
// "Times New Roman", width 12, height 24, bold; made but used by no screen.
extern const kit::TFont* FTIMES;

// Makes the four fonts in the order FBOLD, FNORMAL, FTIMES, FFIXA and returns
// true. A second call keeps the fonts already made: controls hold pointers to
// them.
bool PFONTES();

} // namespace ui
