/*
 * Maintains stacking order as the order of each parent's children vector, front to back, and reads
 * it to find what covers a window and which window lies under a point. Among the desktop's
 * children, insertion puts ordinary windows behind the leading topmost ones; under other parents
 * the topmost style has no effect. Both queries rely on this order and ignore windows that are
 * hidden or being destroyed.
 */
#include "ZOrder.h"

#include <algorithm>

#include "../../display/src/CScreen.h"
#include "Rects.h"

namespace jux::user {

bool IsTopLevelParent(const Window* parent) { return parent && parent->isDesktop; }

// Removes w first, so the same call inserts a new window or moves one already in the list. The
// parent must be set.
void InsertInZOrder(Window* w, HWND after) {
    auto& sib = w->parent->children;
    std::erase(sib, w);
    bool topLevel = IsTopLevelParent(w->parent);
    if (topLevel && after == HWND_TOPMOST) {
        w->exStyle |= WS_EX_TOPMOST;
        after = HWND_TOP;
    } else if (topLevel && after == HWND_NOTOPMOST) {
        w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        after = HWND_TOP;
    }
    // Index of the first window that is not topmost: ordinary windows start there.
    auto firstPlain = [&] {
        if (!topLevel) {
            return sib.begin();
        }
        return std::find_if(sib.begin(), sib.end(), [](Window* s) { return !(s->exStyle & WS_EX_TOPMOST); });
    };
    bool topmost = topLevel && (w->exStyle & WS_EX_TOPMOST);
    // Under a parent other than the desktop the two topmost values arrive here unchanged and act
    // like HWND_TOP.
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        sib.insert(topmost ? sib.begin() : firstPlain(), w);
    } else if (after == HWND_BOTTOM) {
        // With T1, T2, P1, where the T windows are topmost, a topmost w lands between T2 and P1
        // and an ordinary one after P1.
        sib.insert(topmost ? firstPlain() : sib.end(), w);
    } else {
        auto it = std::find_if(sib.begin(), sib.end(), [&](Window* s) { return s->hwnd == after; });
        if (it == sib.end()) {
            sib.insert(topmost ? sib.begin() : firstPlain(), w);
        } else {
            auto pos = it + 1;
            // An ordinary window placed after T1 in T1, T2, P1 would get index 1; it is moved to
            // 2, behind the topmost group.
            if (!topmost && pos < firstPlain()) {
                pos = firstPlain();
            }
            sib.insert(pos, w);
        }
    }
}

// Climbs to the desktop and at each level takes the siblings in front of the ancestor, since they
// cover everything inside it. The children of w aren't included.
std::vector<RECT> OccludingRects(const Window* w) {
    std::vector<RECT> out;
    for (const Window* a = w; a && a->parent; a = a->parent) {
        for (const Window* s : a->parent->children) {
            if (s == a) {
                break;
            }
            if ((s->style & WS_VISIBLE) && !s->destroying) {
                RECT r = WindowRectOnScreen(s);
                if (!Empty(r)) {
                    out.push_back(r);
                }
            }
        }
    }
    if (display::CScreen::Get().TaskBarShown()) {
        auto size = display::CScreen::Get().Size();
        out.push_back(RECT{0, 0, size.cx, display::CScreen::Get().TaskBarHeight()});
    }
    return out;
}

// Descends one level at a time into the frontmost child that contains the point and never backs up
// to a sibling behind it. Null means that no window was hit.
Window* HitTest(POINT pt) {
    Window* found = nullptr;
    Window* level = CUserState::Get().Desktop();
    for (;;) {
        Window* next = nullptr;
        for (Window* c : level->children) {
            if ((c->style & WS_VISIBLE) && !c->destroying && Contains(WindowRectOnScreen(c), pt)) {
                next = c;
                break;
            }
        }
        if (!next) {
            return found;
        }
        found = next;
        POINT o = ClientOriginOnScreen(next);
        RECT client = Offset(ClientRectOf(next), o.x, o.y);
        if (!Contains(client, pt)) {
            return found;  // on the frame: no child can be there
        }
        level = next;
    }
}

}  // namespace jux::user
