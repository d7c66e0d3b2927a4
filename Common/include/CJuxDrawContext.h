// What a window's paint handler draws into: the off-screen device context of
// the paint in progress. It already holds the window's background; whatever
// is drawn is copied to the screen in one step when the handler returns.
#pragma once

#include <windows.h>

struct CJuxDrawContext {
    HDC hdc = nullptr;
};
