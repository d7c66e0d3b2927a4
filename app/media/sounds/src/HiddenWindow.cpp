/*
 * Registers a window class and creates an unshown, zero-sized pop-up whose messages go to the
 * caller's procedure.
 */
#include "HiddenWindow.h"

HWND CreateHiddenWindow(const WCHAR* className, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = className;
    RegisterClassW(&wc);  // fails harmlessly once the class exists
    return CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}
