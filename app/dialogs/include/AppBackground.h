// Background brush of the program's windows and dialogs: the skin's tiled
// background from the appearance manager, or the system window colour while
// there is no manager. Owned elsewhere: never deleted by the caller.
#pragma once

#include <windows.h>

HBRUSH GetAppBackgroundBrush();
