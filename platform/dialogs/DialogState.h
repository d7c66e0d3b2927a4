// What the dialog manager keeps per dialog window besides its DWL_ slots:
// font, base units, the default button and the end of a modal run. Kept on
// the dialog's own thread.
#pragma once

#include <algorithm>
#include <vector>

#include "winbase.h"
#include "winerror.h"
#include "windlg.h"

namespace jux::dialogs {

struct DialogState {
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 0;  // pixels of 4 horizontal dialog units
    int baseY = 0;  // pixels of 8 vertical dialog units
    int defId = 0;  // 0: look for a BS_DEFPUSHBUTTON
    HWND lastFocus = nullptr;
    bool scrolls = false;  // WS_VSCROLL given: the controls scroll when they reach below
    int scrollY = 0;       // how far the controls are scrolled up, in pixels
    bool ended = false;
    INT_PTR result = 0;
};

// The state of a dialog made by this manager, or nullptr.
DialogState* FindDialog(HWND dialog);
DialogState* AddDialog(HWND dialog);
void RemoveDialog(HWND dialog);
// The dialog window class the manager uses when a template names none.
extern const WCHAR kDialogClass[];
// Makes a dialog from template data of `size` bytes (0: not known).
HWND CreateDialogFromData(HINSTANCE instance, const void* data, size_t size, HWND parent, DLGPROC proc, LPARAM param);
// Scrolling dialogs. DM_RESETSCROLL (and the end of a dialog's creation)
// makes a dialog with WS_VSCROLL scrollable and fits its bar; a scrollable
// dialog fits it again when shown or sized, answers the bar's WM_VSCROLL, and
// scrolls a control focused through the dialog manager into view.
void OnResetScroll(HWND dialog);
void ResetScroll(HWND dialog);
void OnScrollBar(HWND dialog, WPARAM request);
void ScrollIntoView(HWND control);
// Base units of a font: average character width and line height in pixels.
void FontBaseUnits(HFONT font, int* x, int* y);

}  // namespace jux::dialogs
