// Popup menus on the screen: a window per open level, run by a nested loop
// on the caller's thread until an item is chosen or the menu is dismissed.
// A level taller than the room below the title bar shows what fits between
// two scroll arrows; the selection keeps its item in view.
#include <cstdlib>
#include <vector>

#include "CMenu.h"
#include "jux/MouseWheel.h"

using namespace jux::menus;

namespace {

constexpr WCHAR kPopupClass[] = u"#32768";

constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kScrollRepeatMs = 150;

struct Level {
    HMENU menu = nullptr;
    HWND hwnd = nullptr;
    int hot = -1;
    std::vector<RECT> rects;  // item rectangles in the level's content
    int content = 0;          // height of the content, frame included
    int arrow = 0;            // height of each scroll arrow; 0 when all of it shows
    int view = 0;             // height of the content shown between the arrows
    int scroll = 0;           // content rows above the view
};

struct Tracking {
    HWND owner = nullptr;
    std::vector<Level> levels;
    bool done = false;
    UINT command = 0;
    int pressedArrow = 0;  // -1 up, 1 down while the stylus holds an arrow
};

thread_local Tracking* t_tracking = nullptr;

int Px(int px96) {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return px96 * (dpi > 0 ? dpi : 96) / 96;
}

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

Level* LevelOf(HWND hwnd) {
    if (!t_tracking) {
        return nullptr;
    }
    for (Level& l : t_tracking->levels) {
        if (l.hwnd == hwnd) {
            return &l;
        }
    }
    return nullptr;
}

// The item at index of the level's menu, or nullptr when the menu or the item
// is gone (a handler may change a menu while it is shown).
const MenuItem* ItemAt(const Level& level, int index) {
    Menu* m = FindMenu(level.menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) {
        return nullptr;
    }
    return &m->items[static_cast<size_t>(index)];
}

// Measures every item (asking the owner for owner-drawn ones); returns the size.
SIZE Measure(Level& level) {
    Menu* m = FindMenu(level.menu);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int pad = Px(6);
    int width = Px(80);
    std::vector<int> heights;
    for (size_t i = 0; m && i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        int w = 0;
        int h = tm.tmHeight + pad;
        if (it.type & MFT_SEPARATOR) {
            h = Px(5);
        } else if (it.type & MFT_OWNERDRAW) {
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, static_cast<UINT>(h), it.data};
            SendMessageW(t_tracking->owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            w = static_cast<int>(mis.itemWidth);
            h = static_cast<int>(mis.itemHeight);
        } else {
            SIZE s{};
            GetTextExtentPoint32W(dc, it.text.c_str(), static_cast<int>(it.text.size()), &s);
            w = s.cx + 2 * h;  // a square for the check mark left of the text, one for the arrow right of it
        }
        width = std::max(width, w);
        heights.push_back(h);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    level.rects.clear();
    int y = 1;
    for (int h : heights) {
        level.rects.push_back(RECT{1, y, 1 + width, y + h});
        y += h;
    }
    level.content = y + 1;
    return SIZE{width + 2, y + 1};
}

// The room menus open in is the screen below the title bar: its top and height.
int RoomTop() {
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), sh};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return std::clamp(static_cast<int>(work.top), 0, sh);
}

int RoomHeight() { return GetSystemMetrics(SM_CYSCREEN) - RoomTop(); }

bool Scrolls(const Level& level) { return level.arrow > 0; }

void SetScroll(Level& level, int scroll) {
    scroll = std::clamp(scroll, 0, std::max(0, level.content - level.view));
    if (scroll != level.scroll) {
        level.scroll = scroll;
        if (level.hwnd) {
            InvalidateRect(level.hwnd, nullptr, TRUE);
        }
    }
}

// Fits a measured level into `room` pixels of height: the window's height.
int Fit(Level& level, int room) {
    if (level.content <= room) {
        level.arrow = 0;
        level.view = level.content;
        level.scroll = 0;
        return level.content;
    }
    level.arrow = Px(16);
    level.view = std::max(1, room - 2 * level.arrow);
    SetScroll(level, level.scroll);
    return room;
}

// The item's rectangle in the level's client area.
RECT ItemRect(const Level& level, int index) {
    RECT r = level.rects[static_cast<size_t>(index)];
    OffsetRect(&r, 0, level.arrow - level.scroll);
    return r;
}

// Whether the whole item is in view; only such items are drawn and hit.
bool Shown(const Level& level, int index) {
    const RECT& r = level.rects[static_cast<size_t>(index)];
    return !Scrolls(level) || (r.top >= level.scroll && r.bottom <= level.scroll + level.view);
}

void EnsureShown(Level& level, int index) {
    if (!Scrolls(level) || index < 0 || static_cast<size_t>(index) >= level.rects.size()) {
        return;
    }
    const RECT& r = level.rects[static_cast<size_t>(index)];
    if (r.top < level.scroll) {
        SetScroll(level, r.top);
    } else if (r.bottom > level.scroll + level.view) {
        SetScroll(level, r.bottom - level.view);
    }
}

// Scrolls by one item: the next one hidden below (dir 1) or above (-1) comes
// wholly into view.
void ScrollStep(Level& level, int dir) {
    if (!Scrolls(level)) {
        return;
    }
    const int n = static_cast<int>(level.rects.size());
    if (dir > 0) {
        for (int i = 0; i < n; ++i) {
            if (level.rects[static_cast<size_t>(i)].bottom > level.scroll + level.view) {
                SetScroll(level, level.rects[static_cast<size_t>(i)].bottom - level.view);
                return;
            }
        }
    } else {
        for (int i = n; i-- > 0;) {
            if (level.rects[static_cast<size_t>(i)].top < level.scroll) {
                SetScroll(level, level.rects[static_cast<size_t>(i)].top);
                return;
            }
        }
    }
}

// -1 on the top arrow, 1 on the bottom one, else 0.
int ArrowAt(const Level& level, POINT client) {
    if (!Scrolls(level)) {
        return 0;
    }
    RECT rc;
    GetClientRect(level.hwnd, &rc);
    if (client.y < rc.top + level.arrow) {
        return -1;
    }
    return client.y >= rc.bottom - level.arrow ? 1 : 0;
}

void DrawItem(Level& level, HDC dc, int index) {
    const MenuItem* item = ItemAt(level, index);
    if (!item) {
        return;
    }
    const MenuItem& it = *item;
    RECT r = ItemRect(level, index);
    const bool hot = index == level.hot;
    const bool grey = it.state & MFS_GRAYED;
    if (it.type & MFT_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = it.id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (hot ? ODS_SELECTED : 0) | (grey ? ODS_GRAYED : 0) | (it.state & MFS_CHECKED ? ODS_CHECKED : 0);
        dis.hwndItem = reinterpret_cast<HWND>(level.menu);
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = it.data;
        SendMessageW(t_tracking->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(hot && !grey ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (it.type & MFT_SEPARATOR) {
        RECT line{r.left + Px(2), (r.top + r.bottom) / 2, r.right - Px(2), (r.top + r.bottom) / 2 + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    const int mark = r.bottom - r.top;
    if (it.state & MFS_CHECKED) {
        RECT c{r.left, r.top, r.left + mark, r.bottom};
        DrawTextW(dc, u"\u2713", 1, &c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    RECT t{r.left + mark, r.top, r.right - mark, r.bottom};
    DrawTextW(dc, it.text.c_str(), static_cast<int>(it.text.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (it.subMenu) {
        RECT a{r.right - mark, r.top, r.right, r.bottom};
        DrawTextW(dc, u"\u25B8", 1, &a, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

// A scroll arrow across the level, grey when there is nothing more that way.
void DrawArrow(const Level& level, HDC dc, const RECT& client, int dir) {
    RECT r{client.left + 1, dir < 0 ? client.top + 1 : client.bottom - level.arrow, client.right - 1,
           dir < 0 ? client.top + level.arrow : client.bottom - 1};
    const bool more = !level.rects.empty() && (dir < 0 ? level.rects.front().top < level.scroll
                                                       : level.rects.back().bottom > level.scroll + level.view);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(more ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, dir < 0 ? u"\u25B2" : u"\u25BC", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (Level* level = LevelOf(hwnd)) {
        HGDIOBJ old = SelectObject(dc, MenuFont());
        for (int i = 0; i < static_cast<int>(level->rects.size()); ++i) {
            if (Shown(*level, i)) {
                DrawItem(*level, dc, i);
            }
        }
        if (Scrolls(*level)) {
            DrawArrow(*level, dc, rc, -1);
            DrawArrow(*level, dc, rc, 1);
        }
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// beside: the screen row of the parent item a sub-menu belongs to.
void OpenLevel(HMENU menu, int x, int y, UINT flags, const RECT* beside = nullptr);

void CloseFrom(size_t depth) {
    while (t_tracking->levels.size() > depth) {
        HWND hwnd = t_tracking->levels.back().hwnd;
        t_tracking->levels.pop_back();
        DestroyWindow(hwnd);
    }
}

bool Selectable(const MenuItem& it) { return !(it.type & MFT_SEPARATOR) && !(it.state & MFS_GRAYED); }

void SetHot(size_t depth, int index) {
    Level& level = t_tracking->levels[depth];
    EnsureShown(level, index);
    if (level.hot != index) {
        level.hot = index;
        InvalidateRect(level.hwnd, nullptr, TRUE);
    }
}

// Opens the hot item's sub-menu beside it.
void OpenSub(size_t depth) {
    Level& level = t_tracking->levels[depth];
    const MenuItem* it = ItemAt(level, level.hot);
    if (!it || !it->subMenu || !Selectable(*it) || static_cast<size_t>(level.hot) >= level.rects.size()) {
        return;
    }
    const HMENU sub = it->subMenu;
    CloseFrom(depth + 1);
    // The item's row across the whole level, on the screen.
    RECT row{};
    GetWindowRect(level.hwnd, &row);
    const RECT item = ItemRect(level, level.hot);
    POINT top{0, item.top};
    POINT bottom{0, item.bottom};
    ClientToScreen(level.hwnd, &top);
    ClientToScreen(level.hwnd, &bottom);
    row.top = top.y;
    row.bottom = bottom.y;
    OpenLevel(sub, row.right, row.top, 0, &row);
    if (t_tracking->levels.size() > depth + 1) {
        SetHot(depth + 1, 0);
    }
}

void Choose(size_t depth) {
    const MenuItem* it = ItemAt(t_tracking->levels[depth], t_tracking->levels[depth].hot);
    if (!it || !Selectable(*it)) {
        return;
    }
    if (it->subMenu) {
        OpenSub(depth);
        return;
    }
    t_tracking->command = it->id;
    t_tracking->done = true;
}

int HitItem(const Level& level, POINT client) {
    if (ArrowAt(level, client) != 0) {
        return -1;
    }
    for (int i = 0; i < static_cast<int>(level.rects.size()); ++i) {
        const RECT r = ItemRect(level, i);
        if (Shown(level, i) && PtInRect(&r, client)) {
            return i;
        }
    }
    return -1;
}

void StopArrowRepeat() {
    if (t_tracking->pressedArrow != 0) {
        t_tracking->pressedArrow = 0;
        for (const Level& level : t_tracking->levels) {
            KillTimer(level.hwnd, kScrollTimer);
        }
    }
}

void Step(int dir) {
    const size_t depth = t_tracking->levels.size() - 1;
    Level& level = t_tracking->levels[depth];
    Menu* m = FindMenu(level.menu);
    const int n = m ? static_cast<int>(m->items.size()) : 0;
    for (int k = 1, i = level.hot; k <= n; ++k) {
        i = ((i < 0 && dir < 0 ? 0 : i) + dir + n) % n;
        if (Selectable(m->items[static_cast<size_t>(i)])) {  // keys pass over grey items
            SetHot(depth, i);
            return;
        }
    }
}

void OnKey(WPARAM vk) {
    const size_t depth = t_tracking->levels.size() - 1;
    switch (vk) {
        case VK_UP: Step(-1); break;
        case VK_DOWN: Step(1); break;
        case VK_RIGHT: OpenSub(depth); break;
        case VK_LEFT:
        case VK_ESCAPE:
            if (depth == 0) {
                t_tracking->done = vk == VK_ESCAPE;
            } else {
                CloseFrom(depth);
            }
            break;
        case VK_RETURN: Choose(depth); break;
        default: break;
    }
}

// A stylus event anywhere on the screen while the menu runs. A press on a
// scroll arrow scrolls one item, and on while it is held.
void OnStylus(UINT msg, POINT screen) {
    if (msg == WM_LBUTTONUP) {
        StopArrowRepeat();
    }
    for (size_t d = t_tracking->levels.size(); d-- > 0;) {
        Level& level = t_tracking->levels[d];
        POINT p = screen;
        ScreenToClient(level.hwnd, &p);
        RECT rc;
        GetClientRect(level.hwnd, &rc);
        if (!PtInRect(&rc, p)) {
            continue;
        }
        if (const int arrow = ArrowAt(level, p)) {
            if (msg != WM_LBUTTONUP && t_tracking->pressedArrow == 0) {
                CloseFrom(d + 1);
                ScrollStep(t_tracking->levels[d], arrow);
                t_tracking->pressedArrow = arrow;
                SetTimer(t_tracking->levels[d].hwnd, kScrollTimer, kScrollRepeatMs, nullptr);
            }
            return;
        }
        StopArrowRepeat();
        const int hit = HitItem(level, p);
        CloseFrom(d + 1);
        SetHot(d, hit);
        if (msg == WM_LBUTTONUP && hit >= 0) {
            Choose(d);
        }
        return;
    }
    StopArrowRepeat();
    if (msg == WM_LBUTTONDOWN) {
        t_tracking->done = true;  // a tap outside dismisses the menu
    }
}

// The wheel scrolls the level under it, else the newest one.
void OnWheel(WPARAM wParam, POINT screen) {
    if (t_tracking->levels.empty()) {
        return;
    }
    size_t depth = t_tracking->levels.size() - 1;
    for (size_t d = t_tracking->levels.size(); d-- > 0;) {
        RECT r;
        GetWindowRect(t_tracking->levels[d].hwnd, &r);
        if (PtInRect(&r, screen)) {
            depth = d;
            break;
        }
    }
    const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
    for (int k = 0; k < std::abs(notches); ++k) {
        ScrollStep(t_tracking->levels[depth], notches > 0 ? -1 : 1);
    }
}

// Before each message the tracker handles: a level whose menu is gone closes
// with the levels above it (all of them at level 0, which ends the menu); a
// level whose menu changed its number of items is measured again.
void Recheck() {
    for (size_t d = 0; d < t_tracking->levels.size(); ++d) {
        Level& level = t_tracking->levels[d];
        Menu* m = FindMenu(level.menu);
        if (!m) {
            CloseFrom(d);
            return;
        }
        if (m->items.size() != level.rects.size()) {
            CloseFrom(d + 1);
            const SIZE size = Measure(level);
            const int height = Fit(level, RoomHeight());
            if (level.hot >= static_cast<int>(level.rects.size())) {
                level.hot = -1;
            }
            EnsureShown(level, level.hot);
            RECT at;
            GetWindowRect(level.hwnd, &at);
            const int y = std::min(static_cast<int>(at.top), GetSystemMetrics(SM_CYSCREEN) - height);
            SetWindowPos(level.hwnd, nullptr, at.left, y, size.cx, height, SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(level.hwnd, nullptr, TRUE);
            return;
        }
    }
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: return OnPaint(hwnd);
        case WM_TIMER:
            if (wParam == kScrollTimer) {
                Level* level = LevelOf(hwnd);
                if (level && t_tracking->pressedArrow != 0) {
                    ScrollStep(*level, t_tracking->pressedArrow);
                } else {
                    KillTimer(hwnd, kScrollTimer);
                }
                return 0;
            }
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

struct ClassRegistration {
    ClassRegistration() {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = PopupProc;
        wc.lpszClassName = kPopupClass;
        RegisterClassW(&wc);
    }
} g_class;

void OpenLevel(HMENU menu, int x, int y, UINT flags, const RECT* beside) {
    Level level;
    level.menu = menu;
    SendMessageW(t_tracking->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    SIZE size = Measure(level);
    size.cy = Fit(level, RoomHeight());
    if (flags & TPM_RIGHTALIGN) {
        x -= size.cx;
    } else if (flags & TPM_CENTERALIGN) {
        x -= size.cx / 2;
    }
    if (flags & TPM_BOTTOMALIGN) {
        y -= size.cy;
    } else if (flags & TPM_VCENTERALIGN) {
        y -= size.cy / 2;
    }
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    const int top = RoomTop();
    if (beside && x + size.cx > sw) {
        // Right of the parent, else left of it; on a narrow screen above or
        // below the item, so that its row and arrow stay in sight.
        if (beside->left - size.cx >= 0) {
            x = beside->left - size.cx;
        } else if (beside->top - size.cy >= top) {
            y = beside->top - size.cy;
        } else {
            y = beside->bottom;
        }
    }
    // Below the title bar: a taller menu scrolls there.
    const int lowest = std::max(top, sh - static_cast<int>(size.cy));
    x = std::clamp(x, 0, std::max(0, sw - static_cast<int>(size.cx)));
    y = std::clamp(y, top, lowest);
    level.hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, u"", WS_POPUP, x, y, size.cx,
                                 size.cy, nullptr, nullptr, nullptr, nullptr);
    if (!level.hwnd) {
        return;
    }
    t_tracking->levels.push_back(level);
    ShowWindow(level.hwnd, SW_SHOWNOACTIVATE);
}

UINT RunMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    Tracking tracking;
    tracking.owner = owner;
    Tracking* outer = t_tracking;
    t_tracking = &tracking;
    SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    OpenLevel(menu, x, y, flags);
    HWND capture = tracking.levels.empty() ? nullptr : tracking.levels[0].hwnd;
    if (capture) {
        SetCapture(capture);
    }
    bool idleSent = false;
    for (;;) {
        Recheck();
        if (tracking.done || tracking.levels.empty()) {
            break;
        }
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && !idleSent) {
            idleSent = true;
            SendMessageW(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(tracking.levels[0].hwnd));
            continue;
        }
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        idleSent = false;
        if (msg.message == WM_KEYDOWN) {
            OnKey(msg.wParam);
        } else if (msg.message == WM_MOUSEWHEEL) {
            OnWheel(msg.wParam, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        } else if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP || msg.message == WM_MOUSEMOVE ||
                   msg.message == WM_LBUTTONDBLCLK) {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ClientToScreen(msg.hwnd, &p);
            if (msg.message == WM_MOUSEMOVE && !(msg.wParam & MK_LBUTTON)) {
                continue;
            }
            OnStylus(msg.message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg.message, p);
        } else if (msg.message != WM_CHAR && msg.message != WM_KEYUP) {
            DispatchMessageW(&msg);
        }
    }
    if (GetCapture() == capture) {
        ReleaseCapture();
    }
    CloseFrom(0);
    SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    t_tracking = outer;
    return tracking.command;
}

}  // namespace

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    if (!FindMenu(menu) || !owner || !IsWindow(owner) || t_tracking) {
        return FALSE;
    }
    const UINT command = RunMenu(menu, flags, x, y, owner);
    if (flags & TPM_RETURNCMD) {
        return static_cast<BOOL>(command);
    }
    if (command && !(flags & TPM_NONOTIFY)) {
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
    if (!t_tracking) {
        return FALSE;
    }
    t_tracking->done = true;
    PostMessageW(t_tracking->owner, WM_NULL, 0, 0);
    return TRUE;
}
