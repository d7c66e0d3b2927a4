// Telling the windows that the screen turned or changed size.
#include "../../display/src/CScreen.h"
#include "WindowProcs.h"

namespace jux::user {

void BroadcastScreenChange(SIZE old) {
    RECT work = display::CScreen::Get().WorkArea();
    SIZE now = display::CScreen::Get().Size();
    struct Change {
        HWND hwnd;
        RECT rect;
    };
    std::vector<Change> resize;
    std::vector<HWND> all;
    {
        Guard lock(CUserState::Get().Lock());
        for (Window* w : CUserState::Get().Desktop()->children) {
            all.push_back(w->hwnd);
            const RECT& r = w->rect;
            // Windows across the old screen's width follow the new one and
            // keep their distance to its bottom (a main window above its
            // soft-key bar). Those that start at the top keep starting
            // there; the others (bars, bubbles) keep their height.
            if (r.left <= 0 && r.right >= old.cx && r.bottom <= old.cy) {
                LONG bottom = now.cy - (old.cy - r.bottom);
                LONG top = r.top <= 0 ? 0 : (r.top <= work.top ? work.top : bottom - (r.bottom - r.top));
                if (bottom > top)
                    resize.push_back(Change{w->hwnd, RECT{0, top, now.cx, bottom}});
            }
        }
    }
    for (const Change& c : resize) {
        SetWindowPos(c.hwnd, nullptr, c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (HWND h : all) {
        SendMessageW(h, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    }
    InvalidateRect(nullptr, nullptr, TRUE);
}

}  // namespace jux::user
