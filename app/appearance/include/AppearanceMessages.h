// Private window messages about the program's look.
#pragma once

#include <windows.h>

// To every window after the interface language changed.
#ifndef WM_LANG_CHANGED
#define WM_LANG_CHANGED (WM_USER + 104)
#endif
// To the message window around a change of the smiley set: wParam 0 before
// the old set goes, 1 once the new one is in place.
#ifndef WM_SMILIES_CHANGED
#define WM_SMILIES_CHANGED (WM_USER + 105)
#endif
