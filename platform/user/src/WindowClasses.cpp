// RegisterClass and friends.
#include <cstring>

#include "UserState.h"

using namespace jux::user;

namespace {

// Shared by both entry points. The name has to be a non-empty string, not an atom, and a procedure
// is required; a rejected or duplicate class gives 0.
ATOM Register(const WNDCLASSEXW& wc) {
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName || !wc.lpfnWndProc ||
        wc.cbWndExtra < 0 || wc.cbClsExtra < 0 || wc.cbWndExtra > 4096) {
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->clsExtra = wc.cbClsExtra;
    cls->wndExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // The class is filled in before locking because no other thread can see it until AddClass
    // stores it.
    Guard lock(CUserState::Get().Lock());
    return CUserState::Get().AddClass(cls);
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) {
        return 0;
    }
    // Widens the structure by position: the size goes first and the missing small icon is the
    // final nullptr.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                   wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return Register(ex);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    return wc ? Register(*wc) : 0;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    Guard lock(CUserState::Get().Lock());
    // Fails for an unknown name and while windows of the class are alive. The instance plays no
    // part, since classes are looked up by name or atom alone.
    return CUserState::Get().RemoveClass(className);
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wc) {
    Guard lock(CUserState::Get().Lock());
    auto cls = CUserState::Get().FindClass(className);
    // The name handed back below is the caller's own pointer, so it stays valid only as long as
    // the caller keeps it. The menu name is null because WindowClass does not store one.
    if (!cls || !wc) {
        return FALSE;
    }
    *wc = WNDCLASSW{cls->style, cls->proc,     cls->clsExtra, cls->wndExtra,  cls->instance,
                    cls->icon,  cls->cursor,   cls->background, nullptr, className};
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
    Guard lock(CUserState::Get().Lock());
    Window* w = CUserState::Get().Find(hwnd);
    if (!w || !w->cls || !buffer || maxCount <= 0) {
        return 0;
    }
    // maxCount includes the terminator: "Button" with maxCount 4 yields "But" and returns 3.
    int n = std::min(static_cast<int>(w->cls->name.size()), maxCount - 1);
    std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

ULONG_PTR GetClassLongW(HWND hwnd, int index) {
    Guard lock(CUserState::Get().Lock());
    Window* w = CUserState::Get().Find(hwnd);
    // The desktop has no class, so finding the window is not enough. A return of 0 can also be a
    // genuine value, such as a class without a style.
    if (!w || !w->cls) {
        return 0;
    }
    switch (index) {
        case GCL_STYLE: return w->cls->style;
        case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(w->cls->proc);
        case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(w->cls->background);
        case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(w->cls->wndExtra);
        default: return 0;
    }
}
