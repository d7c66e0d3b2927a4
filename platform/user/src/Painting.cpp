// Invalid areas, WM_PAINT and device contexts on the screen.
#include <unordered_map>

#include "../../display/src/CScreen.h"
#include "CCaret.h"
#include "Rects.h"
#include "ScrollBars.h"
#include "WindowProcs.h"
#include "ZOrder.h"
#include "jux/Surface.h"
#include "wingdi.h"

using namespace jux::user;

namespace {

CUserState& S() { return CUserState::Get(); }

// DCs handed out by BeginPaint/GetDC and the screen area each may change.
std::mutex g_dcLock;
std::unordered_map<HDC, RECT>& OpenDCs() {
    // Heap-allocated and not freed, so the map still exists for a thread that closes a DC while
    // the process exits. Access it with g_dcLock held.
    static auto* dcs = new std::unordered_map<HDC, RECT>();
    return *dcs;
}

// Lock held. `local` is in client (or window) coordinates.
HDC MakeDC(Window* w, const RECT& local, bool wholeWindow) {
    auto& screen = jux::display::CScreen::Get();
    POINT origin;
    if (wholeWindow) {
        RECT wr = WindowRectOnScreen(w);
        origin = POINT{wr.left, wr.top};
    } else {
        origin = ClientOriginOnScreen(w);
    }
    // The clip is in screen coordinates: the visible part of the window cut down to the requested
    // area. For a client origin of (10, 50), a local rect {0, 0, 20, 20} becomes {10, 50, 30, 70}.
    RECT clip = Intersect(VisibleScreenRect(w, !wholeWindow), Offset(local, origin.x, origin.y));
    HDC dc = jux::CreateSurfaceDC(screen.Pixels(), origin, clip);
    if (!dc) {
        return nullptr;
    }
    if (!Empty(clip)) {
        // Windows in front must not be drawn over. Their rects are on the screen while
        // ExcludeClipRect takes DC coordinates, so the origin is subtracted: an occluder's left
        // edge at 30 with origin 10 is excluded from 20.
        for (const RECT& r : OccludingRects(w)) {
            if (Overlaps(r, clip)) {
                ExcludeClipRect(dc, r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y);
            }
        }
        // Child rects are relative to the parent's client area, which matches a client DC without
        // conversion. A whole-window DC starts at the window's corner, so the same numbers would
        // be misplaced there.
        if ((w->style & WS_CLIPCHILDREN) && !wholeWindow) {
            for (Window* c : w->children) {
                if (c->style & WS_VISIBLE) {
                    ExcludeClipRect(dc, c->rect.left, c->rect.top, c->rect.right, c->rect.bottom);
                }
            }
        }
    }
    // Taken after the user lock. Keep that order and don't ask for the user lock while holding
    // g_dcLock, or two threads can deadlock.
    std::lock_guard lock(g_dcLock);
    OpenDCs()[dc] = clip;
    return dc;
}

// Ends a DC made by BeginPaint, GetDC or GetWindowDC. An unknown or already closed handle returns
// false and is not deleted.
bool CloseDC(HDC dc) {
    RECT area;
    {
        std::lock_guard lock(g_dcLock);
        auto it = OpenDCs().find(dc);
        if (it == OpenDCs().end()) {
            return false;
        }
        // The entry goes before DeleteDC, because the handle value may be reused by another thread
        // as soon as it is freed. The area is copied out first as erasing ends the iterator.
        area = it->second;
        OpenDCs().erase(it);
    }
    DeleteDC(dc);
    // The whole clip area is reported, however little was drawn, since nothing records the
    // individual drawing calls.
    jux::display::CScreen::Get().MarkDirty(area);
    return true;
}

// Lock held. Adds `rect` (client coordinates, null for all) to the window's
// invalid area, and to children that the window does not clip out.
void Invalidate(Window* w, const RECT* rect, bool erase) {
    RECT client = ClientRectOf(w);
    RECT r = rect ? Intersect(*rect, client) : client;
    if (Empty(r)) {
        return;
    }
    // One bounding rectangle is kept, not a region: {0, 0, 10, 10} plus {50, 50, 60, 60} gives {0,
    // 0, 60, 60}. The erase flag below is sticky, so a later call without erase does not cancel an
    // earlier request.
    w->update = w->hasUpdate ? Union(w->update, r) : r;
    w->hasUpdate = true;
    w->erase = w->erase || erase;
    if (w->queue) {
        w->queue->Wake();
    }
    if (!(w->style & WS_CLIPCHILDREN)) {
        for (Window* c : w->children) {
            if (!(c->style & WS_VISIBLE) || !Overlaps(c->rect, r)) {
                continue;
            }
            // The child's rect and its client rect are both in this window's client coordinates.
            // With a child at {20, 20, 120, 120}, its client at {21, 21, 119, 119} and r {0, 0,
            // 50, 50}, clientPart is {21, 21, 50, 50} and the child is passed {0, 0, 29, 29}.
            RECT inClient = ClientRectInParent(c);
            RECT part = Intersect(c->rect, r);
            RECT clientPart = Intersect(part, inClient);
            if (!Empty(clientPart)) {
                RECT local = Offset(clientPart, -inClient.left, -inClient.top);
                Invalidate(c, &local, erase);
            }
            // A difference means that r also touches the child's border or bars. If r touches
            // nothing but those, clientPart is all zeros and just the frame is marked.
            if (clientPart.left != part.left || clientPart.top != part.top || clientPart.right != part.right ||
                clientPart.bottom != part.bottom) {
                InvalidateFrame(c);
            }
        }
    }
}

// Searches depth first, a parent before its children, for a window of this queue that needs
// WM_PAINT. Lock held. The invalid area is left alone, so the same message is found again until
// BeginPaint or ValidateRect clears it.
bool FindIn(Window* w, CMessageQueue* queue, const Filter& filter, MSG* out) {
    if (!w->isDesktop && !(w->style & WS_VISIBLE)) {
        return false;  // hidden windows keep their invalid area until shown
    }
    if (!w->isDesktop && w->queue.get() == queue) {
        // Frames have no message of their own; they are drawn during the search, even when the
        // filter rejects WM_PAINT. The flag is cleared first, as in the other places that call
        // DrawFrame.
        if (w->frameDirty) {
            w->frameDirty = false;
            DrawFrame(w);
        }
        if (w->hasUpdate && filter.Matches(w->hwnd, WM_PAINT) && w->created) {
            *out = MSG{w->hwnd, WM_PAINT, 0, 0, CMessageQueue::Now(), {}};
            return true;
        }
    }
    for (Window* c : w->children) {
        if (FindIn(c, queue, filter, out)) {
            return true;
        }
    }
    return false;
}

// Paints a window and then its descendants at once, without going through the message queue.
// Windows of another thread are skipped and keep their invalid area for their own queue.
void UpdateTree(HWND hwnd) {
    bool paint = false;
    std::vector<HWND> children;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w || !IsVisibleChain(w)) {
            return;
        }
        if (w->frameDirty) {
            w->frameDirty = false;
            DrawFrame(w);
        }
        paint = w->hasUpdate && w->queue == CMessageQueue::Current();
        // Handles are collected instead of pointers, because the WM_PAINT handler runs without the
        // lock and may destroy children. Each recursive call looks its handle up again and returns
        // if it is gone.
        for (Window* c : w->children) {
            children.push_back(c->hwnd);
        }
    }
    if (paint) {
        CallWindow(hwnd, WM_PAINT, 0, 0);
    }
    for (HWND c : children) {
        UpdateTree(c);
    }
}

}  // namespace

namespace jux::user {

// Builds WM_PAINT on demand from the windows' invalid areas, starting at the desktop; nothing is
// stored in the queue for it.
bool FindPaintMessage(CMessageQueue* queue, const Filter& filter, MSG* out) {
    Guard lock(S().Lock());
    return FindIn(S().Desktop(), queue, filter, out);
}

// Unlike Invalidate alone, this reaches every descendant in full, including those under a
// WS_CLIPCHILDREN parent. The caller holds the lock.
void InvalidateTree(Window* w) {
    Invalidate(w, nullptr, true);
    InvalidateFrame(w);
    for (Window* c : w->children) {
        InvalidateTree(c);
    }
}

void InvalidateFrame(Window* w) {
    // Without a border or a shown bar there is nothing for DrawFrame to paint, so the queue is not
    // woken.
    if (w->isDesktop || (!(w->style & WS_BORDER) && !w->vbar.shown && !w->hbar.shown)) {
        return;
    }
    w->frameDirty = true;
    if (w->queue) {
        w->queue->Wake();
    }
}

void InvalidateScreenArea(const RECT& screenRect) {
    if (Empty(screenRect)) {
        return;
    }
    Guard lock(S().Lock());
    // The desktop shows where no top-level window covers the area.
    std::vector<RECT> bare{screenRect};
    // Each visible top-level window is cut out of the remaining pieces in turn. What is left after
    // the last one is bare desktop and is filled directly.
    for (Window* top : S().Desktop()->children) {
        if (!(top->style & WS_VISIBLE) || top->destroying) {
            continue;
        }
        RECT tr = WindowRectOnScreen(top);
        std::vector<RECT> next;
        for (const RECT& b : bare) {
            SubtractInto(b, tr, &next);
        }
        bare.swap(next);
    }
    auto& screen = jux::display::CScreen::Get();
    for (const RECT& b : bare) {
        screen.FillDesktop(b);
    }
    if (screen.TaskBarShown() && screenRect.top < screen.TaskBarHeight()) {
        screen.MarkTaskBarDirty();  // the bar is drawn again over what was exposed
    }
    // Descendants are visited here as well as by the recursion in Invalidate. Repeats do no harm,
    // since the union of an area with itself is unchanged.
    S().ForEachWindow([&](Window* w) {
        if (w->destroying || !IsVisibleChain(w)) {
            return;
        }
        RECT vis = VisibleScreenRect(w, false);
        if (!Overlaps(vis, screenRect)) {
            return;
        }
        POINT o = ClientOriginOnScreen(w);
        RECT local = Offset(Intersect(vis, screenRect), -o.x, -o.y);
        Invalidate(w, &local, true);
        InvalidateFrame(w);
    });
}

// Appends a minus b as up to four pieces that do not overlap. Taking {20, 30, 60, 70} from {0, 0,
// 100, 100} gives full-width strips for rows 0 to 30 and 70 to 100, then {0, 30, 20, 70} and {60,
// 30, 100, 70}. If b covers a, nothing is added.
void SubtractInto(const RECT& a, const RECT& b, std::vector<RECT>* out) {
    RECT i = Intersect(a, b);
    if (Empty(i)) {
        out->push_back(a);
        return;
    }
    if (a.top < i.top) {
        out->push_back(RECT{a.left, a.top, a.right, i.top});
    }
    if (i.bottom < a.bottom) {
        out->push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    }
    if (a.left < i.left) {
        out->push_back(RECT{a.left, i.top, i.left, i.bottom});
    }
    if (i.right < a.right) {
        out->push_back(RECT{i.right, i.top, a.right, i.bottom});
    }
}

}  // namespace jux::user

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    Guard lock(S().Lock());
    if (!hwnd) {
        // A null window means all windows, each in full; the rectangle is ignored.
        S().ForEachWindow([&](Window* w) { Invalidate(w, nullptr, erase != FALSE); });
        return TRUE;
    }
    Window* w = S().Find(hwnd);
    if (!w || w->isDesktop) {
        return FALSE;
    }
    Invalidate(w, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w) {
        return FALSE;
    }
    // A single rectangle cannot hold an area with a hole, so the update is dropped when rect
    // covers it completely and otherwise stays as it was. For an update of {0, 0, 50, 50},
    // validating {0, 0, 50, 40} changes nothing.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->erase = false;
        w->update = RECT{};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w) {
        return FALSE;
    }
    // A query only: the invalid area and the erase flag stay set.
    if (rect) {
        *rect = w->hasUpdate ? w->update : RECT{};
    }
    return w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    UpdateTree(hwnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
    if (!hwnd) {
        hwnd = GetDesktopWindow();
    }
    // The flags are handled in a fixed order: invalidate, frame, validate, then paint. The
    // immediate paint comes last so that it sees the result of the others. The region argument is
    // not used.
    if (flags & RDW_INVALIDATE) {
        InvalidateRect(hwnd == GetDesktopWindow() ? nullptr : hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    }
    if (flags & RDW_FRAME) {
        Guard lock(S().Lock());
        if (Window* w = S().Find(hwnd)) {
            InvalidateFrame(w);
        }
    }
    if (flags & RDW_VALIDATE) {
        ValidateRect(hwnd, rect);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(hwnd);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    if (!paint) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    HDC dc;
    bool erase;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w || w->isDesktop) {
            return nullptr;
        }
        if (w->frameDirty) {
            w->frameDirty = false;
            DrawFrame(w);
        }
        // The invalid area is taken and cleared before any drawing. Whatever is invalidated during
        // painting therefore counts as new and leads to another WM_PAINT. With no invalid area the
        // DC gets an empty clip.
        RECT update = w->hasUpdate ? w->update : RECT{};
        erase = w->hasUpdate && w->erase;
        w->hasUpdate = false;
        w->erase = false;
        w->update = RECT{};
        dc = MakeDC(w, update, false);
        paint->rcPaint = update;
    }
    paint->hdc = dc;
    // From here on the lock is released, because WM_ERASEBKGND runs the program's own code. The
    // caret call is paired with AfterPaint in EndPaint.
    CCaret::Get().BeforePaint(hwnd);
    if (erase && dc) {
        // fErase tells the painter that the background still has to be erased, which is the case
        // when the handler returned zero.
        paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) {
        // Closing the DC marks its area dirty, so this comes before the caret's AfterPaint.
        CloseDC(paint->hdc);
    }
    CCaret::Get().AfterPaint(hwnd);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = hwnd ? S().Find(hwnd) : S().Desktop();
    if (!w) {
        return nullptr;
    }
    // The desktop DC spans the whole screen and excludes no windows, so drawing on it can cover
    // them.
    if (w->isDesktop) {
        auto size = jux::display::CScreen::Get().Size();
        HDC dc = jux::CreateSurfaceDC(jux::display::CScreen::Get().Pixels(), POINT{0, 0},
                                      RECT{0, 0, size.cx, size.cy});
        std::lock_guard dcs(g_dcLock);
        OpenDCs()[dc] = RECT{0, 0, size.cx, size.cy};
        return dc;
    }
    return MakeDC(w, ClientRectOf(w), false);
}

HDC GetWindowDC(HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w || w->isDesktop) {
        // Takes the lock a second time on this thread, so the user lock has to be recursive.
        return GetDC(nullptr);
    }
    RECT wr = WindowRectOnScreen(w);
    return MakeDC(w, RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top}, true);
}

int ReleaseDC(HWND, HDC dc) {
    return CloseDC(dc) ? 1 : 0;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN, LPRECT updateRect,
                   UINT flags) {
    // The pixels are not moved: the area is repainted instead.
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w) {
        return 0;
    }
    RECT area = scroll ? *scroll : ClientRectOf(w);
    if (clip) {
        area = Intersect(area, *clip);
    }
    // Children move before the area is invalidated, so that Invalidate tests them at their new
    // positions. All of them move, whatever the scroll area, and no move message is sent from
    // here.
    if (flags & SW_SCROLLCHILDREN) {
        for (Window* c : w->children) {
            c->rect = Offset(c->rect, dx, dy);
        }
    }
    if (flags & SW_INVALIDATE) {
        Invalidate(w, &area, (flags & SW_ERASE) != 0);
    }
    if (updateRect) {
        *updateRect = area;
    }
    return 2;  // SIMPLEREGION
}
