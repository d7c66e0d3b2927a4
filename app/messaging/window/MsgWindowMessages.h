// Private window messages of the message window and its parts.
#pragma once

#include "AppearanceMessages.h"
#include "JuxWindowMessages.h"

// A subclassed child hands its key-down to its parent: wParam the key,
// lParam as received; the parent answers 0 when it used the key.
#define WM_CHILD_KEYDOWN (WM_USER + 6)
// From the smilies bar to its parent: wParam the smiley's index in the set.
#define WM_SMILEY_CHOSEN (WM_USER + 10)

// Resources of the message window in the main program.
#define IDD_MSG_TABWINDOW 129
#define IDD_MSG_CHATPAGE 139
#define IDR_MSG_SOFTKEYS 110
#define IDR_MSG_SMILEYS_SOFTKEYS 138
#define IDM_MSG_FUNCKEY 32783
#define IDM_MSG_MENUKEY 32782
// Image buttons report a click as this command, with lParam the button.
#define IMAGE_BUTTON_CLICK 0xFFFF
