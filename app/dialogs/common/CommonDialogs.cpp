#include "CommonDialogs.h"

bool RunFileBrowser(HWND, const WCHAR*, bool, CJuxString&) { return false; }
bool RunFontDialog(HWND, LOGFONTW&) { return false; }
bool RunColorChooser(HWND, COLORREF&) { return false; }
int RunColorSchemeEditor(HWND, const CJuxString&) { return -1; }
