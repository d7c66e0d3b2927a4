// Background brush of the program's windows and dialogs: the skin's tiled
// background from the appearance manager, or the system window colour while
// there is no manager. Owned elsewhere: never deleted by the caller.
#pragma once

#include <windows.h>

HBRUSH GetAppBackgroundBrush();

// Answers a WM_CTLCOLOR* message of a control: the device context's brush
// origin follows the control's screen position and its background mode is
// transparent, so that the skin background runs on seamlessly through the
// control; returns the background brush.
HBRUSH AlignedAppBackground(HDC dc, HWND control);
