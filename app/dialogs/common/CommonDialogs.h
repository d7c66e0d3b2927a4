// Entry points of the program's common dialogs for the pages and windows that
// open them: the file browser, the font dialog, the colour chooser and the
// colour-scheme editor. Each runs a modal dialog over `parent` and returns
// when it closes. GUI thread only.
//
// An executable that opens them carries their resources: link jux_commondlg
// and call jux_commondlg_resources(<target>) (the program does).
#pragma once

#include <windows.h>

#include "CJuxString.h"

// The file browser. `filters` holds patterns each ended by ';' ("*.wav;",
// "*.ini;"); `open` true opens a file, false saves one (asking before an
// existing file is replaced). True with the chosen path (folder + name).
bool RunFileBrowser(HWND parent, const WCHAR* filters, bool open, CJuxString& path);

// The font dialog over `font`; true with the choice in `font` after OK,
// false (font untouched) after Cancel.
bool RunFontDialog(HWND parent, LOGFONTW& font);

// The colour chooser over `color`; true with the choice in `color` after OK.
bool RunColorChooser(HWND parent, COLORREF& color);

// The colour-scheme editor of a skin (its folder name under Skins): the
// colours are stored in the appearance manager on Apply or OK. The dialog's
// result (1 OK, 2 Cancel, -1 when it could not open).
int RunColorSchemeEditor(HWND parent, const CJuxString& skin);
