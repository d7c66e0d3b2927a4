// Tap-and-hold: while the stylus stays down and still, a ring of dots fills
// in around it; once the ring is full the press is a context-menu gesture.
#include <cmath>
#include <cstdlib>

#include "IconCopy.h"
#include "aygshell.h"
#include "jux/TapAndHold.h"

namespace {

constexpr int kDots = 8;

HWND TopLevel(HWND hwnd) {
    while (hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
        hwnd = GetParent(hwnd);
    }
    return hwnd;
}

// Draws dots [0, count) of the ring around `centre` (screen coordinates).
void DrawDots(POINT centre, int count) {
    HDC dc = GetDC(nullptr);
    int radius = jux::shell::Scale(12);
    int dot = std::max(2, jux::shell::Scale(3));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int i = 0; i < count && i < kDots; ++i) {
        double a = -3.14159265358979 / 2 + i * 2 * 3.14159265358979 / kDots;
        int x = centre.x + static_cast<int>(std::lround(radius * std::cos(a)));
        int y = centre.y + static_cast<int>(std::lround(radius * std::sin(a)));
        HBRUSH brush = CreateSolidBrush(i % 2 ? RGB(40, 80, 220) : RGB(220, 40, 40));
        HGDIOBJ old = SelectObject(dc, brush);
        Ellipse(dc, x - dot, y - dot, x + dot + 1, y + dot + 1);
        SelectObject(dc, old);
        DeleteObject(brush);
    }
    SelectObject(dc, oldPen);
    ReleaseDC(nullptr, dc);
}

void EraseDots(HWND client) {
    if (HWND top = TopLevel(client)) {
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    }
}

}  // namespace

DWORD SHRecognizeGesture(SHRGINFO* info) {
    if (!info || !info->hwndClient || !IsWindow(info->hwndClient)) {
        return 0;
    }
    POINT down = info->ptDown;
    ClientToScreen(info->hwndClient, &down);
    const DWORD delay = (info->dwFlags & SHRG_LONGDELAY) ? 1000 : 500;
    const bool animate = !(info->dwFlags & SHRG_NOANIMATION);
    const int slop = GetSystemMetrics(SM_CXDOUBLECLK);
    // The press counts from its own time (the message being handled), not
    // from when the loop reached it.
    DWORD start = static_cast<DWORD>(GetMessageTime());
    if (GetTickCount() - start > 10000) {
        start = GetTickCount();
    }
    int drawn = 0;
    bool held = false;
    for (;;) {
        // Looking at the queue takes in what the display holds: every lift
        // or move made before `now` is in it by then.
        const DWORD now = GetTickCount();
        MSG m;
        // A lift or a move away ends it; that message stays for the window.
        if (PeekMessageW(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) {
            break;
        }
        bool moved = false;
        while (PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) {
            if (std::abs(m.pt.x - down.x) > slop || std::abs(m.pt.y - down.y) > slop) {
                moved = true;
                break;
            }
            PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        }
        if (moved || !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
            break;
        }
        const DWORD elapsed = static_cast<LONG>(now - start) > 0 ? now - start : 0;
        int want = static_cast<int>(std::min<DWORD>(elapsed * kDots / delay, kDots));
        if (animate && want > drawn) {
            DrawDots(down, want);
            drawn = want;
        }
        if (elapsed >= delay) {
            held = true;
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_MOUSE);
    }
    if (drawn > 0) {
        EraseDots(info->hwndClient);
    }
    if (!held) {
        return 0;
    }
    // The gesture answers this press: one WM_CONTEXTMENU, now, instead of the platform's later one.
    jux::CancelTapAndHold();
    PostMessageW(info->hwndClient, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(info->hwndClient),
                 MAKELPARAM(static_cast<WORD>(down.x), static_cast<WORD>(down.y)));
    if (info->dwFlags & SHRG_NOTIFYPARENT) {
        HWND parent = GetParent(info->hwndClient);
        NMRGINFO nm{};
        nm.hdr.hwndFrom = info->hwndClient;
        nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(info->hwndClient));
        nm.hdr.code = NM_RECOGNIZEGESTURE;
        nm.ptAction = down;
        nm.dwItemSpec = GN_CONTEXTMENU;
        if (parent) {
            SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        }
    }
    return GN_CONTEXTMENU;
}
