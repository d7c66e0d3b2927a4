// The values WM_MOUSEWHEEL carries: the wheel's turn in the high word of
// wParam, WHEEL_DELTA for one notch, positive away from the user.
#pragma once

#include "../winuser.h"

#ifndef WHEEL_DELTA
#define WHEEL_DELTA 120
#endif
#ifndef GET_WHEEL_DELTA_WPARAM
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<SHORT>(HIWORD(wp)))
#endif
