/*
 * Draws window borders and scroll bars directly into the screen's pixels, turns stylus presses on
 * the vertical bar into WM_VSCROLL messages, and implements the scroll bar calls for programs. The
 * state is kept in each window's vbar and hbar under the user lock, and drawing, hit testing and
 * tracking take the vertical bar's geometry from one layout function. SetScrollInfo is where
 * range, page and position are brought into line; SetScrollPos and SetScrollRange go through it.
 * When a bar appears or vanishes the client area changes size, so the window is sent a frame
 * change after the state has been updated.
 */
#include "ScrollBars.h"

#include <algorithm>

#include "../../display/src/CScreen.h"
#include "Rects.h"
#include "WindowProcs.h"
#include "ZOrder.h"

using namespace jux::user;

namespace {

CUserState& S() { return CUserState::Get(); }

constexpr uint32_t kTrack = 0xFFE4E4E4u;
constexpr uint32_t kButton = 0xFFC8C8C8u;
constexpr uint32_t kGlyph = 0xFF404040u;
constexpr uint32_t kThumb = 0xFF8C8C8Cu;
constexpr uint32_t kBorder = 0xFF000000u;

// Fills `r` except where `occluders` cover it, within `clip`.
void FillClipped(RECT r, uint32_t color, const RECT& clip, const std::vector<RECT>& occluders) {
    // Nothing below checks against the surface size, so clip has to lie on the screen. The caller
    // also holds the pixel lock.
    r = Intersect(r, clip);
    if (Empty(r)) {
        return;
    }
    jux::Surface* s = jux::display::CScreen::Get().Pixels();
    std::vector<std::pair<int, int>> spans;
    for (int y = r.top; y < r.bottom; ++y) {
        spans.clear();
        for (const RECT& o : occluders) {
            if (y >= o.top && y < o.bottom && o.right > r.left && o.left < r.right) {
                spans.emplace_back(std::max(o.left, r.left), std::min(o.right, r.right));
            }
        }
        // Sorted by left edge, the covered spans can be walked once, with x as the first column
        // not yet handled. For columns 0 to 100 and spans (20, 50) and (30, 40), this fills 0 to
        // 20, x stays at 50 past the nested span, and then 50 to 100 is filled.
        std::sort(spans.begin(), spans.end());
        int x = r.left;
        uint32_t* row = s->pixels + static_cast<size_t>(y) * s->stride;
        for (auto [a, b] : spans) {
            if (a > x) {
                std::fill(row + x, row + a, color);
            }
            x = std::max(x, b);
        }
        if (x < r.right) {
            std::fill(row + x, row + r.right, color);
        }
    }
}

// An arrow glyph pointing up or down, centred in `box`.
void DrawArrow(const RECT& box, bool up, const RECT& clip, const std::vector<RECT>& occ) {
    int w = box.right - box.left;
    int h = box.bottom - box.top;
    // Used both as the number of rows and for the widest row. A box 16 wide gives 4 rows, which
    // for an up arrow are 2, 4, 6 and 8 pixels wide.
    int half = std::max(2, w / 4);
    int cx = box.left + w / 2;
    int top = box.top + (h - half) / 2;
    for (int i = 0; i < half; ++i) {
        int width = up ? i : half - 1 - i;
        FillClipped(RECT{cx - width - 1, top + i, cx + width + 1, top + i + 1}, kGlyph, clip, occ);
    }
}

// Number of steps between the lowest and the highest reachable position. A range of 0 to 99 with
// page 10 ends at 90, so the span is 90.
int Span(const ScrollBarState& b) { return std::max(0, ClampedPos(b, b.max) - b.min); }

}  // namespace

namespace jux::user {

int ClampedPos(const ScrollBarState& bar, int pos) {
    // The last page must end at max, so page - 1 positions are unreachable: max 99 with page 10
    // stops at 90. Page 0 acts like page 1 here.
    int maxPos = bar.max - std::max(bar.page - 1, 0);
    // Keeps the upper bound from falling below min, which std::clamp does not allow.
    maxPos = std::max(maxPos, bar.min);
    return std::clamp(pos, bar.min, maxPos);
}

// Computes the bar's parts in screen coordinates from the window's current state; the caller holds
// the lock. The thumb stays an empty rect when there is nothing to scroll or the bar is disabled.
BarParts VerticalBarParts(const Window* w) {
    BarParts p{};
    RECT wr = WindowRectOnScreen(w);
    int border = (w->style & WS_BORDER) ? 1 : 0;
    int width = ScrollBarWidth();
    p.bar = RECT{wr.right - border - width, wr.top + border, wr.right - border, wr.bottom - border};
    if (w->hbar.shown) {
        // Leaves the bottom corner to the horizontal bar.
        p.bar.bottom -= width;
    }
    // On a very short bar the two arrows share the height and the track vanishes: width 16 and
    // height 20 give arrows of 10 each.
    int arrow = std::min(width, static_cast<int>(p.bar.bottom - p.bar.top) / 2);
    p.up = RECT{p.bar.left, p.bar.top, p.bar.right, p.bar.top + arrow};
    p.down = RECT{p.bar.left, p.bar.bottom - arrow, p.bar.right, p.bar.bottom};
    p.track = RECT{p.bar.left, p.up.bottom, p.bar.right, p.down.top};
    const ScrollBarState& b = w->vbar;
    int range = b.max - b.min + 1;
    int trackLen = p.track.bottom - p.track.top;
    if (range <= 1 || b.page >= range || trackLen <= 0 || !b.enabled) {
        return p;  // nothing to scroll: no thumb
    }
    int minThumb = std::max(6, width / 2);
    // The thumb is to the track as the page is to the range; a track of 200 with page 10 of 100
    // gives 20. The product is formed in 64 bits because large ranges would overflow an int.
    // Without a page the thumb is as long as the bar is wide.
    int thumbLen = b.page > 0 ? static_cast<int>(static_cast<long long>(trackLen) * b.page / range) : width;
    // The lower limit is itself capped at the track length, since std::clamp needs its bounds in
    // order.
    thumbLen = std::clamp(thumbLen, std::min(minThumb, trackLen), trackLen);
    int span = Span(b);
    // Maps the position onto the free part of the track. With track 200, thumb 20, span 90 and
    // position 45, the offset is 180 * 45 / 90 = 90.
    int offset = span > 0 ? static_cast<int>(static_cast<long long>(trackLen - thumbLen) * (b.pos - b.min) / span) : 0;
    p.thumb = RECT{p.track.left, p.track.top + offset, p.track.right, p.track.top + offset + thumbLen};
    return p;
}

void DrawFrame(const Window* w) {
    if (!IsVisibleChain(w)) {
        return;
    }
    RECT clip = VisibleScreenRect(w, false);
    if (Empty(clip)) {
        return;
    }
    // The occluders are gathered before the pixel lock is taken, so that lock is held for the
    // drawing and not for the window search. The user lock is already held at this point.
    auto occ = OccludingRects(w);
    std::lock_guard pixels(jux::display::CScreen::Get().PixelLock());
    RECT wr = WindowRectOnScreen(w);
    if (w->style & WS_BORDER) {
        FillClipped(RECT{wr.left, wr.top, wr.right, wr.top + 1}, kBorder, clip, occ);
        FillClipped(RECT{wr.left, wr.bottom - 1, wr.right, wr.bottom}, kBorder, clip, occ);
        FillClipped(RECT{wr.left, wr.top, wr.left + 1, wr.bottom}, kBorder, clip, occ);
        FillClipped(RECT{wr.right - 1, wr.top, wr.right, wr.bottom}, kBorder, clip, occ);
    }
    if (w->vbar.shown) {
        // The thumb is painted after the track because it lies on top of it.
        BarParts p = VerticalBarParts(w);
        FillClipped(p.track, kTrack, clip, occ);
        FillClipped(p.up, kButton, clip, occ);
        FillClipped(p.down, kButton, clip, occ);
        DrawArrow(p.up, true, clip, occ);
        DrawArrow(p.down, false, clip, occ);
        if (!Empty(p.thumb)) {
            FillClipped(p.thumb, kThumb, clip, occ);
        }
    }
    if (w->hbar.shown) {
        int width = ScrollBarWidth();
        int border = (w->style & WS_BORDER) ? 1 : 0;
        // Runs the full inner width, including the corner that VerticalBarParts leaves free.
        FillClipped(RECT{wr.left + border, wr.bottom - border - width, wr.right - border, wr.bottom - border}, kTrack,
                    clip, occ);
    }
    jux::display::CScreen::Get().MarkDirty(clip);
}

int NonClientHit(const Window* w, POINT pt) {
    POINT o = ClientOriginOnScreen(w);
    // Tested first, so that bars and border are considered just for points outside the client
    // area.
    if (Contains(Offset(ClientRectOf(w), o.x, o.y), pt)) {
        return HTCLIENT;
    }
    if (w->vbar.shown && Contains(VerticalBarParts(w).bar, pt)) {
        return HTVSCROLL;
    }
    if (w->hbar.shown) {
        return HTHSCROLL;
    }
    return HTBORDER;
}

void TrackVerticalBar(HWND hwnd, POINT pt) {
    BarParts parts;
    ScrollBarState bar;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w || !w->vbar.shown) {
            return;
        }
        // Geometry and range are copied once, and the lock is released before any message goes
        // out. During a drag the thumb is measured against this copy, even if the handler changes
        // the range.
        parts = VerticalBarParts(w);
        bar = w->vbar;
    }
    auto send = [&](int code, int pos) {
        // The message has room for 16 bits of position: 70000 arrives as 4464. The full value is
        // stored in trackPos for handlers that ask GetScrollInfo with SIF_TRACKPOS.
        SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    };
    bool onThumb = false;
    if (Contains(parts.up, pt)) {
        send(SB_LINEUP, 0);
    } else if (Contains(parts.down, pt)) {
        // A press on an arrow or beside the thumb sends one request; the loop below then just
        // waits for the stylus to lift.
        send(SB_LINEDOWN, 0);
    } else if (Empty(parts.thumb)) {
        // nothing to scroll
    } else if (pt.y < parts.thumb.top) {
        send(SB_PAGEUP, 0);
    } else if (pt.y >= parts.thumb.bottom) {
        send(SB_PAGEDOWN, 0);
    } else {
        onThumb = true;
    }
    // The bar keeps the stylus until it is lifted; on the thumb it follows it.
    int grab = pt.y - parts.thumb.top;
    // Distance in pixels the thumb can travel. Together with grab, the point where the thumb was
    // caught, it turns stylus movement back into positions.
    int free = (parts.track.bottom - parts.track.top) - (parts.thumb.bottom - parts.thumb.top);
    SetCapture(hwnd);
    MSG m;
    for (;;) {
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            // Zero means WM_QUIT. It is posted again so that the program's outer message loop also
            // sees it and ends.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
        bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
        // Other messages are dispatched as usual, so painting and timers go on during the drag.
        // Their handlers may destroy the window, which is why it is looked up again below.
        if (!move && !up) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
            continue;
        }
        if (onThumb) {
            // Reverses the offset calculation in VerticalBarParts. With track top 16, grab 5 and
            // the stylus at 111, the offset is 90; of 180 free pixels and a span of 90 that is
            // position 45 for min 0.
            int offset = std::clamp(static_cast<int>(m.pt.y) - grab - static_cast<int>(parts.track.top), 0,
                                    std::max(free, 0));
            int pos = bar.min + (free > 0 ? static_cast<int>(static_cast<long long>(offset) * Span(bar) / free) : 0);
            pos = ClampedPos(bar, pos);
            {
                // Stored before the message is sent, because the handler reads it while the
                // message is being handled.
                Guard lock(S().Lock());
                if (Window* w = S().Find(hwnd)) {
                    w->vbar.trackPos = pos;
                }
            }
            send(up ? SB_THUMBPOSITION : SB_THUMBTRACK, pos);
        }
        if (up) {
            break;
        }
    }
    // A handler may have given the capture to another window, which must keep it.
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    if (IsWindow(hwnd)) {
        send(SB_ENDSCROLL, 0);
    }
}

}  // namespace jux::user

namespace {

// Accepts a null window so that callers can pass the result of Find directly. The pointer leads
// into the Window, so it may be used only while the lock is held.
ScrollBarState* BarOf(Window* w, int bar) {
    if (!w) {
        return nullptr;
    }
    if (bar == SB_VERT) {
        return &w->vbar;
    }
    if (bar == SB_HORZ) {
        return &w->hbar;
    }
    return nullptr;
}

}  // namespace

namespace {

// Depth of frame changes in progress on this thread: a layout that keeps
// adding and removing its bar stops after a few rounds.
thread_local int t_frameChanges = 0;

// The client area changed size because a bar came or went: the window hears
// of it as of a frame change (WM_WINDOWPOSCHANGED, then WM_SIZE by default).
void FrameChanged(HWND hwnd) {
    WINDOWPOS wp{};
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return;
        }
        InvalidateFrame(w);
        InvalidateRect(hwnd, nullptr, TRUE);
        // SWP_NOSIZE is absent, so the receiver treats the size as changed although the outer rect
        // is the same; it is the client area that differs.
        wp = WINDOWPOS{hwnd, nullptr, w->rect.left, w->rect.top, w->rect.right - w->rect.left,
                       w->rect.bottom - w->rect.top, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE};
    }
    // Raised while the message is handled, so that a nested SetScrollInfo on this thread can see
    // how deep it is.
    ++t_frameChanges;
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    --t_frameChanges;
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    int pos;
    bool toggled = false;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        ScrollBarState* b = BarOf(w, bar);
        if (!b || !info) {
            return 0;
        }
        // Range, page and position are applied in this order because each is limited by the ones
        // before it.
        if (info->fMask & SIF_RANGE) {
            b->min = info->nMin;
            b->max = std::max(info->nMin, info->nMax);
        }
        if (info->fMask & SIF_PAGE) {
            // nPage is unsigned; capping it first keeps a huge value from turning negative in the
            // cast.
            b->page = static_cast<int>(std::min<UINT>(info->nPage, 0x7fffffff));
        }
        b->page = std::clamp(b->page, 0, b->max - b->min + 1);
        if (info->fMask & SIF_POS) {
            b->pos = info->nPos;
        }
        // Done even without SIF_POS, since a smaller range or larger page can leave the old
        // position out of reach. With range 0 to 99 and page 10, position 95 becomes 90.
        b->pos = ClampedPos(*b, b->pos);
        pos = b->pos;
        // The bar shows only while there is something to scroll, unless the
        // caller keeps it (disabled) with SIF_DISABLENOSCROLL.
        if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
            // A page that holds the whole range needs no bar: for 0 to 99, page 100 hides it while
            // 99 keeps it.
            bool needed = b->max > b->min && (b->page == 0 || b->page <= b->max - b->min);
            bool shown = needed || (b->shown && (info->fMask & SIF_DISABLENOSCROLL));
            // At three nested frame changes the bar stays as it is, which ends a layout that flips
            // it back and forth.
            if (shown != b->shown && t_frameChanges < 3) {
                b->shown = shown;
                DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
                // The style bit follows the shown flag, so that both tell the same story.
                w->style = shown ? (w->style | bit) : (w->style & ~bit);
                toggled = true;
            }
        }
        if (redraw) {
            InvalidateFrame(w);
        }
    }
    if (toggled) {
        FrameChanged(hwnd);
    }
    // The position after clamping, which may differ from the one requested.
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    Guard lock(S().Lock());
    ScrollBarState* b = BarOf(S().Find(hwnd), bar);
    if (!b || !info) {
        return FALSE;
    }
    // Only the fields named in the mask are written; the caller's other values survive.
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->min;
        info->nMax = b->max;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = static_cast<UINT>(b->page);
    }
    if (info->fMask & SIF_POS) {
        info->nPos = b->pos;
    }
    if (info->fMask & SIF_TRACKPOS) {
        info->nTrackPos = b->trackPos;
    }
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    // The old position is read first because SetScrollInfo returns the new one.
    SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &old)) {
        return 0;
    }
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // Zero can mean position 0 or a missing window or bar; GetScrollInfo tells them apart.
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    Guard lock(S().Lock());
    // Checked separately because the zero SetScrollInfo returns on failure is also a valid
    // position.
    if (!BarOf(S().Find(hwnd), bar)) {
        return FALSE;
    }
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si)) {
        return FALSE;
    }
    if (minPos) {
        *minPos = si.nMin;
    }
    if (maxPos) {
        *maxPos = si.nMax;
    }
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return FALSE;
        }
        bool changed = false;
        for (int b : {SB_HORZ, SB_VERT}) {
            if (bar == b || bar == SB_BOTH) {
                ScrollBarState* s = BarOf(w, b);
                changed |= s->shown != (show != FALSE);
                s->shown = show != FALSE;
            }
        }
        // Without a change no frame message is sent, so a handler may repeat the same call without
        // looping.
        if (!changed) {
            return TRUE;
        }
        DWORD bits = (bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL);
        w->style = show ? (w->style | bits) : (w->style & ~bits);
    }
    FrameChanged(hwnd);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    ScrollBarState* b = BarOf(w, static_cast<int>(bar));
    if (!b) {
        return FALSE;
    }
    // Disabling a single arrow leaves the bar enabled. When both are disabled, the vertical bar
    // loses its thumb at the next drawing.
    b->enabled = arrows != ESB_DISABLE_BOTH;
    InvalidateFrame(w);
    return TRUE;
}
