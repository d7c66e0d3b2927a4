// Small helpers that the program's dialogs and pages share: the clipboard,
// window texts as CJuxString, language texts with an English fallback,
// combo boxes and list views, owner-drawn picture buttons and buttons that
// pass arrow keys on. They keep no state but ArrowKeyButtonProc's saved
// button procedure; the GUI thread calls them.
#pragma once

#include <windows.h>

#include "CJuxString.h"

// Puts the text on the clipboard as Unicode text; length -1 means up to the
// terminator. Nothing happens when the copy cannot be allocated or the
// clipboard cannot be opened.
void CopyTextToClipboard(const WCHAR* text, int length = -1);
bool IsClipboardTextAvailable();

void SetWindowTextString(HWND wnd, const CJuxString& text);
void GetWindowTextString(HWND wnd, CJuxString& out);

// Text textId of the program's language pack, or the fallback when the pack
// (or the appearance manager) lacks it.
CJuxString LocalizedText(int textId, const WCHAR* fallback);
void SetWindowTextLocalized(HWND wnd, int textId, const WCHAR* fallback);
void AddComboStringLocalized(HWND combo, int textId, const WCHAR* fallback);

// Lowest selected row of a list view; -1 when none is selected.
int GetFirstSelectedListItem(HWND list);
// The skin background as the list view's tiled background picture.
void SetListBackground(HWND list);
// Removes every row and every column.
void ClearListView(HWND list);

// Paints an owner-drawn push button with a skin or plug-in picture.
void DrawImageButtonItem(const DRAWITEMSTRUCT& item, int imageIndex);

// Window procedure for push buttons that hand Tab and the arrow keys on to
// the next or previous control of their parent.
LRESULT ArrowKeyButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
// Puts ArrowKeyButtonProc on the button.
void UseArrowKeyButtonProc(HWND button);
