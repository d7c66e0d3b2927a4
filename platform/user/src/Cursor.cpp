// Cursors: the stylus shows none, so a cursor is only remembered.
#include <atomic>

#include "winuser.h"

namespace {
std::atomic<HCURSOR> g_cursor{nullptr};
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    // Standard cursors are their ids; a module's own cursors are not kept.
    return IS_INTRESOURCE(name) ? reinterpret_cast<HCURSOR>(const_cast<LPWSTR>(name)) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) { return g_cursor.exchange(cursor); }

HCURSOR GetCursor() { return g_cursor.load(); }
