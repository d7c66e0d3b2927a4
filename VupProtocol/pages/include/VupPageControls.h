// Small helpers over the controls of the Vup pages and dialogs.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "CJuxString.h"
#include "DlgPageInfo.h"

namespace VupPageControls {

// Sets a control to the language pack's text, or the built-in one.
void SetLabel(HWND dialog, int control, int textId, const char* fallback);
// The control's text, at most `limit` characters.
CJuxString Text(HWND dialog, int control, int limit);
void SetText(HWND dialog, int control, const CJuxString& text);
bool IsChecked(HWND dialog, int control);
void Check(HWND dialog, int control, bool on);
void Enable(HWND dialog, std::initializer_list<int> controls, bool enable);
// A page's refused store: the message shown and the control to fix.
DlgPageResult Refused(const CJuxString& message, int control);

}  // namespace VupPageControls
