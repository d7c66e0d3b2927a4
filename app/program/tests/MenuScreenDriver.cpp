/*
 * Subclasses the owner window to record where each menu item is drawn, and runs a timer that acts
 * on the open menu one step per tick. Arming resets the state; the first tick that finds a menu
 * reads its entries and the key moves. Each later tick checks what the last step led to, clears
 * the recorded drawings and sends the next key or tap. Problems are collected as texts for
 * TakeFaults and do not stop a walk by keys. The menu must be tracked on the thread that armed the
 * driver, since the timer belongs to that thread.
 */
#include "MenuScreenDriver.h"

#include <algorithm>

#include "CMenuItemInfo.h"
#include "ProgramTestSupport.h"
#include "jux/TestScreen.h"

namespace {

// The window procedure and the timer callback get no object pointer, so they find the driver here.
// This allows one driver at a time.
MenuScreenDriver* s_active = nullptr;

// Ticks the driver waits for a menu, or for one to scroll, before giving up.
constexpr int kPatience = 400;

int Scaled(int px96)
{
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // Three pixels at 96 dpi become 6 at 192 dpi.
    return px96 * dpi / 96;
}

bool Selectable(const MENUITEMINFOW& info) { return !(info.fType & MFT_SEPARATOR) && !(info.fState & MFS_GRAYED); }

}  // namespace

MenuScreenDriver::MenuScreenDriver(HWND owner, HMENU* shown) : m_owner(owner), m_shown(shown)
{
    s_active = this;
    m_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuScreenDriver::OwnerProc)));
}

MenuScreenDriver::~MenuScreenDriver()
{
    // The timer stops and the old window procedure returns before s_active is cleared, as
    // OwnerProc needs the driver to reach that procedure.
    Finish();
    SetWindowLongPtrW(m_owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    s_active = nullptr;
}

LRESULT CALLBACK MenuScreenDriver::OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MenuScreenDriver* self = s_active;
    if (msg == WM_DRAWITEM && self) {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Keyed by item data, so a redraw replaces the older rectangle and selection. The message
        // still goes on to the previous procedure, which does the drawing.
        if (dis->CtlType == ODT_MENU)
            self->m_drawn[dis->itemData] = Drawn{dis->rcItem, (dis->itemState & ODS_SELECTED) != 0};
    }
    return CallWindowProcW(self ? self->m_previous : DefWindowProcW, hwnd, msg, wParam, lParam);
}

void CALLBACK MenuScreenDriver::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (s_active)
        s_active->Tick();
}

std::vector<RECT> MenuScreenDriver::MenuWindows()
{
    std::vector<RECT> rects;
    for (const auto& w : jux::test::ListWindows()) {
        // #32768 is the system's window class for popup menus.
        if (w.className == u"#32768" && w.visible)
            rects.push_back(w.rect);
    }
    std::reverse(rects.begin(), rects.end());  // the first level first
    return rects;
}

// Lists the choosable entries and the keys that visit them. For an item A and a sub-menu B holding
// X and Y, the moves are Down to A, Down to B, Right to X, Down to Y and Left back to B. Moves are
// appended, so Arm must have emptied them first.
void MenuScreenDriver::ReadMenu(HMENU menu)
{
    m_entries.clear();
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA | MIIM_SUBMENU | MIIM_TYPE | MIIM_STATE;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if (!Selectable(info))
            continue;
        const auto* item = reinterpret_cast<const CMenuItemInfo*>(info.dwItemData);
        const std::string text = item ? Utf8(item->text) : "?";
        m_moves.push_back(Move{VK_DOWN, 0, info.dwItemData});
        if (!info.hSubMenu) {
            m_entries.push_back(Entry{{info.dwItemData}, info.wID, text});
            continue;
        }
        m_moves.push_back(Move{VK_RIGHT, 1, 0});
        const int subCount = GetMenuItemCount(info.hSubMenu);
        for (int j = 0; j < subCount; ++j) {
            MENUITEMINFOW sub{};
            sub.cbSize = sizeof sub;
            sub.fMask = MIIM_ID | MIIM_DATA | MIIM_TYPE | MIIM_STATE;
            GetMenuItemInfoW(info.hSubMenu, static_cast<UINT>(j), TRUE, &sub);
            if (!Selectable(sub))
                continue;
            const auto* subItem = reinterpret_cast<const CMenuItemInfo*>(sub.dwItemData);
            m_entries.push_back(Entry{{info.dwItemData, sub.dwItemData},
                                      sub.wID,
                                      text + " > " + (subItem ? Utf8(subItem->text) : "?")});
            // Right opens the sub-menu at its first item; Down goes on from there.
            if (j == 0)
                m_moves.back().hot = sub.dwItemData;
            else
                m_moves.push_back(Move{VK_DOWN, 1, sub.dwItemData});
        }
        m_moves.push_back(Move{VK_LEFT, 0, info.dwItemData});
    }
}

void MenuScreenDriver::WalkByKeys()
{
    m_byKeys = true;
    Arm();
}

void MenuScreenDriver::ChooseByTaps(size_t entry)
{
    m_byKeys = false;
    m_target = entry;
    Arm();
}

// Entries and faults outlive arming: an index from the last walk can still be used for
// ChooseByTaps, and faults wait for TakeFaults.
void MenuScreenDriver::Arm()
{
    Finish();
    m_drawn.clear();
    m_moves.clear();
    m_next = 0;
    m_stage = 0;
    m_ticks = 0;
    m_arrowTaps = 0;
    m_expected = 0;
    // A timer without a window is dispatched by whatever message loop the thread runs, including
    // the menu's own.
    m_timer = SetTimer(nullptr, 0, 1, &MenuScreenDriver::OnTimer);
}

void MenuScreenDriver::Finish()
{
    if (m_timer) {
        KillTimer(nullptr, m_timer);
        m_timer = 0;
    }
}

std::vector<std::string> MenuScreenDriver::TakeFaults()
{
    std::vector<std::string> out;
    out.swap(m_faults);
    return out;
}

bool MenuScreenDriver::Visible(size_t depth, ULONG_PTR data, RECT* screen, bool mustBeSelected, std::string* why)
{
    const std::vector<RECT> windows = MenuWindows();
    auto found = m_drawn.find(data);
    // The item must have been drawn since m_drawn was last cleared, and the menu of its level must
    // be open.
    if (depth >= windows.size() || found == m_drawn.end()) {
        *why = "not drawn (menus " + std::to_string(windows.size()) + ", drawn";
        for (const auto& [d, drawn] : m_drawn) {
            const auto* item = reinterpret_cast<const CMenuItemInfo*>(d);
            *why += " " + (item ? Utf8(item->text) : std::string("?")) + "@" + std::to_string(drawn.rect.top);
        }
        *why += ")";
        return false;
    }
    const RECT& menu = windows[depth];
    RECT r = found->second.rect;
    // From menu to screen coordinates: an item at top 40 in a menu at top 100 is at 140.
    OffsetRect(&r, menu.left, menu.top);
    *screen = r;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const bool inside = r.left >= menu.left && r.right <= menu.right && r.top >= menu.top && r.bottom <= menu.bottom;
    // The top limit is the work area, but the bottom limit is the full screen height, so a menu
    // may reach below the work area.
    const bool onScreen = r.left >= 0 && r.right <= GetSystemMetrics(SM_CXSCREEN) && r.top >= work.top &&
                          r.bottom <= GetSystemMetrics(SM_CYSCREEN);
    if (!inside || !onScreen) {
        *why = "drawn at " + Describe(r) + " in the menu at " + Describe(menu);
        return false;
    }
    if (mustBeSelected && !found->second.selected) {
        *why = "not drawn selected";
        return false;
    }
    return true;
}

void MenuScreenDriver::Tick()
{
    if (!*m_shown || MenuWindows().empty()) {
        // More than kPatience ticks without a menu end the attempt with a fault.
        if (++m_ticks > kPatience) {
            m_faults.push_back("no menu on the screen");
            Finish();
        }
        return;
    }
    if (m_byKeys)
        KeyTick();
    else
        TapTick();
}

// Checks the result of the key pressed one tick earlier, then presses the next, so the menu has
// had time to redraw in between.
void MenuScreenDriver::KeyTick()
{
    if (m_next == 0) {
        // The menu as it opens: its first line (a title or an item) shows.
        ReadMenu(*m_shown);
        RECT r{};
        std::string why;
        MENUITEMINFOW first{};
        first.cbSize = sizeof first;
        first.fMask = MIIM_DATA;
        GetMenuItemInfoW(*m_shown, 0, TRUE, &first);
        if (first.dwItemData && !Visible(0, first.dwItemData, &r, false, &why))
            m_faults.push_back("the first line: " + why);
    } else if (const Move& done = m_moves[m_next - 1]; done.hot) {
        RECT r{};
        std::string why;
        if (!Visible(done.depth, done.hot, &r, true, &why)) {
            const auto* item = reinterpret_cast<const CMenuItemInfo*>(done.hot);
            m_faults.push_back("selected by keys, " + (item ? Utf8(item->text) : std::string("?")) + ": " + why);
        }
    }
    // The next check then sees only what is drawn after the coming key.
    m_drawn.clear();
    if (m_next == m_moves.size()) {
        // Enter on the last item walked to.
        m_expected = m_entries.empty() ? 0 : m_entries.back().id;
        // The timer stops before the key that closes the menu; otherwise later ticks would wait
        // for a menu and report a fault.
        Finish();
        jux::test::PressKey(m_entries.empty() ? VK_ESCAPE : VK_RETURN);
        return;
    }
    jux::test::PressKey(m_moves[m_next++].key);
}

void MenuScreenDriver::TapTick()
{
    // Each showing builds the menu anew: its entries are read from it.
    if (m_ticks >= 0) {
        ReadMenu(*m_shown);
        // -1 marks the entries as read. A tick without a menu counts it up to 0, so the next
        // showing is read again.
        m_ticks = -1;
    }
    if (m_target >= m_entries.size()) {
        m_faults.push_back("no such entry");
        Finish();
        jux::test::PressKey(VK_ESCAPE);
        return;
    }
    const Entry& entry = m_entries[m_target];
    RECT r{};
    std::string why;
    // m_stage is the level in the entry's path: for B > Y the first tap opens B and the second
    // chooses Y.
    if (Visible(m_stage, entry.path[m_stage], &r, false, &why)) {
        m_drawn.clear();
        m_arrowTaps = 0;
        if (++m_stage == entry.path.size()) {
            m_expected = entry.id;
            Finish();
        }
        jux::test::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return;
    }
    const std::vector<RECT> windows = MenuWindows();
    // A level whose menu is not open fails at once. Otherwise up to 40 taps (400 / 10) may scroll
    // before the driver gives up.
    if (m_stage >= windows.size() || ++m_arrowTaps > kPatience / 10) {
        m_faults.push_back("not reached by taps, " + entry.text + ": " + why);
        Finish();
        // Two Escapes, as a sub-menu may be open above the first level.
        jux::test::PressKey(VK_ESCAPE);
        jux::test::PressKey(VK_ESCAPE);
        return;
    }
    // The bottom edge of the menu: its scroll arrow when it has one.
    const RECT& menu = windows[m_stage];
    // A menu ending at 330 on a screen 320 high is tapped at 317 at 96 dpi, just inside the
    // visible edge.
    const int bottom = std::min(static_cast<int>(menu.bottom), GetSystemMetrics(SM_CYSCREEN)) - Scaled(3);
    m_drawn.clear();
    jux::test::Tap((menu.left + menu.right) / 2, bottom);
}
