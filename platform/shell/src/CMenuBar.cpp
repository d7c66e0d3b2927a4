/*
 * Shows a bar of soft keys along the bottom of the screen for an owner window. Create makes the
 * bar window, whose WM_CREATE builds the object and its toolbar child, and then loads the buttons
 * from a menu or a bar resource. Clicks arrive as toolbar notifications, while F1 and F2 come
 * through a keyboard hook that posts to the current bar. Both ways end in a pop-up menu or a
 * WM_COMMAND to the owner. The hook finds bars through a shared, locked list that they leave when
 * destroyed.
 */
#include "CMenuBar.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "IconCopy.h"
#include "NotificationHost.h"

namespace jux::shell {

namespace {

constexpr WCHAR kClass[] = u"menu_worker";
constexpr UINT kPressKey = WM_APP + 0x3F00;  // wParam: soft-key index
constexpr int kToolbarId = 1;
constexpr int kFirstPopupCommand = 0xE000;  // buttons made from pop-ups of a plain menu

// Atomic because the hook procedure reads it on its own, without taking g_barsLock.
std::atomic<HHOOK> g_keyHook{nullptr};
std::mutex g_barsLock;
// Callers must hold g_barsLock. The list is allocated once and not freed, so bars destroyed during
// program exit can still remove themselves.
std::vector<std::pair<HWND, HWND>>& Bars() {  // bar, owner; newest last
    static auto* bars = new std::vector<std::pair<HWND, HWND>>();
    return *bars;
}

// Gives null until WM_CREATE has stored the object and again once WM_NCDESTROY has cleared it.
CMenuBar* Of(HWND hwnd) { return reinterpret_cast<CMenuBar*>(GetWindowLongW(hwnd, 0)); }

}  // namespace

int CMenuBar::Height() { return Scale(26); }

void CMenuBar::InstallKeyHook() {
    static std::once_flag once;
    std::call_once(once, [] { g_keyHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, nullptr, 0); });
}

// Starts at the foreground window and climbs through its parents, so a dialog without a bar uses
// that of the window it belongs to. Where one window has several bars, the newest visible one is
// chosen. The limit of 32 steps bounds the climb.
HWND CMenuBar::Current() {
    HWND h = GetForegroundWindow();
    std::lock_guard lock(g_barsLock);
    for (int depth = 0; h && depth < 32; ++depth) {
        for (auto it = Bars().rbegin(); it != Bars().rend(); ++it) {
            if (it->second == h && IsWindowVisible(it->first)) {
                return it->first;
            }
        }
        h = GetParent(h);
    }
    return nullptr;
}

// F1 stands for button 0 and F2 for button 1. Returning 1 stops the key from travelling further.
LRESULT CALLBACK CMenuBar::KeyHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* key = reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && key && (key->vkCode == VK_F1 || key->vkCode == VK_F2)) {
        int index = key->vkCode == VK_F1 ? 0 : 1;
        // A notification gets the key first, and the bar sees it only when the notification did
        // not use it.
        if (wParam == WM_KEYDOWN && CNotificationHost::PressSoftKey(index)) {
            return 1;
        }
        if (HWND bar = Current()) {
            if (wParam == WM_KEYDOWN) {
                // Posted rather than sent, because the press may open a menu that runs until the
                // user closes it, and the hook has to return promptly.
                PostMessageW(bar, kPressKey, static_cast<WPARAM>(index), 0);
            }
            // The release is swallowed along with the press, so the program does not receive a
            // key-up without its key-down.
            return 1;
        }
    }
    return CallNextHookEx(g_keyHook.load(), code, wParam, lParam);
}

// Fills in info->hwndMB on success. The bar is entered in the shared list last, so the key hook
// cannot pick one whose buttons failed to load.
BOOL CMenuBar::Create(SHMENUBARINFO* info) {
    if (!info || !info->hwndParent || !IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hwndMB = nullptr;
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        // Room for the object pointer that Of reads from offset 0.
        wc.cbWndExtra = sizeof(void*);
        wc.lpszClassName = kClass;
        return RegisterClassW(&wc) != 0;
    }();
    InstallKeyHook();
    if (!registered) {
        return FALSE;
    }
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    int h = Height();
    // The window is created without activation, so showing the bar does not take the focus from
    // the owner.
    DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
    // Above the program's windows; the newest bar shown is the one on top.
    HWND hwnd = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOPMOST, kClass, u"", style, 0, cy - h, cx, h, info->hwndParent, nullptr,
                                info->hInstRes, nullptr);
    if (!hwnd) {
        return FALSE;
    }
    CMenuBar* bar = Of(hwnd);
    if (!bar || !bar->Load(*info)) {
        // Destroying the window also frees the object, through WM_NCDESTROY. The error is set
        // afterwards because DestroyWindow may change the last error.
        DestroyWindow(hwnd);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    {
        std::lock_guard lock(g_barsLock);
        Bars().emplace_back(hwnd, info->hwndParent);
    }
    info->hwndMB = hwnd;
    return TRUE;
}

// An empty bar is a success with no buttons; the program can add them later through toolbar
// messages. Otherwise the flag decides whether the id names a plain menu or a bar resource.
bool CMenuBar::Load(const SHMENUBARINFO& info) {
    if (info.dwFlags & SHCMBF_EMPTYBAR) {
        return true;
    }
    bool ok = (info.dwFlags & SHCMBF_HMENU) ? LoadFromMenu(info.hInstRes, info.nToolBarId)
                                            : LoadFromBarResource(info.hInstRes, info.nToolBarId);
    SizeButtons();
    return ok;
}

void CMenuBar::AddButton(int command, BYTE state, BYTE style, const std::u16string& text, HMENU sub) {
    TBBUTTON b{};
    b.iBitmap = I_IMAGENONE;
    b.idCommand = command;
    b.fsState = state;
    b.fsStyle = style;
    b.iString = text.empty() ? 0 : reinterpret_cast<INT_PTR>(text.c_str());
    SendMessageW(m_toolbar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
    // Buttons without a pop-up get no entry, which is how Press tells them from those that open a
    // menu.
    if (sub) {
        m_subMenus[command] = sub;
    }
}

// Makes buttons from the top level of a menu. The menu is kept in m_menu because the buttons refer
// to its sub-menus.
bool CMenuBar::LoadFromMenu(HINSTANCE instance, UINT id) {
    m_menu = LoadMenuW(instance, MAKEINTRESOURCE(id));
    if (!m_menu) {
        return false;
    }
    int count = GetMenuItemCount(m_menu);
    for (int i = 0; i < count; ++i) {
        WCHAR text[128] = {};
        GetMenuStringW(m_menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        HMENU sub = GetSubMenu(m_menu, i);
        UINT state = GetMenuState(m_menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            continue;
        }
        // A pop-up has no command id of its own, so one is made from its position: the item at
        // position 2 gets 0xE002.
        int command = sub ? kFirstPopupCommand + i : static_cast<int>(GetMenuItemID(m_menu, i));
        BYTE tbState = (state & (MF_GRAYED | MF_DISABLED)) ? 0 : TBSTATE_ENABLED;
        AddButton(command, tbState, sub ? TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE : TBSTYLE_AUTOSIZE, text, sub);
    }
    return true;
}

// The resource is a run of 16-bit words: a menu id, a button count, then seven words for each
// button. Of those, word 1 is the command, 2 the state, 3 the style, 4 the label's string id and 6
// the position of its sub-menu.
bool CMenuBar::LoadFromBarResource(HINSTANCE instance, UINT id) {
    HRSRC res = FindResourceW(instance, MAKEINTRESOURCE(id), RT_RCDATA);
    HGLOBAL data = res ? LoadResource(instance, res) : nullptr;
    const auto* words = static_cast<const WORD*>(data ? LockResource(data) : nullptr);
    DWORD size = res ? SizeofResource(instance, res) : 0;
    // Both header words must be present before the count can be read.
    if (!words || size < 4) {
        return false;
    }
    size_t available = size / 2;
    size_t count = words[1];
    // Two buttons need 2 + 2 * 7 = 16 words, or 32 bytes; a smaller resource is refused before any
    // button is read.
    if (2 + count * 7 > available) {
        return false;  // a bar that claims more buttons than it holds
    }
    if (words[0] != 0 && words[0] != NOMENU) {
        m_menu = LoadMenuW(instance, MAKEINTRESOURCE(words[0]));
    }
    for (size_t i = 0; i < count; ++i) {
        const WORD* b = words + 2 + i * 7;
        std::u16string text;
        if (b[4] != 0) {
            const WCHAR* s = nullptr;
            // A size of 0 asks for a pointer into the resource instead of a copy. The text there
            // need not end in a null, so the returned length is used to build the string.
            int n = LoadStringW(instance, b[4], reinterpret_cast<LPWSTR>(&s), 0);
            if (s && n > 0) text.assign(s, static_cast<size_t>(n));
        }
        HMENU sub = (b[6] != NOMENU && m_menu) ? GetSubMenu(m_menu, b[6]) : nullptr;
        AddButton(b[1], static_cast<BYTE>(b[2]), static_cast<BYTE>(b[3]), text, sub);
    }
    return true;
}

void CMenuBar::SizeButtons() {
    RECT c;
    GetClientRect(m_hwnd, &c);
    int count = static_cast<int>(SendMessageW(m_toolbar, TB_BUTTONCOUNT, 0, 0));
    // The width is shared by at least two keys, so a single button fills half the bar: of 240
    // pixels, one button gets 120 and three get 80 each. This also avoids dividing by zero on an
    // empty bar.
    int each = c.right / std::max(count, 2);
    for (int i = 0; i < count; ++i) {
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_SIZE | TBIF_BYINDEX;
        info.cx = static_cast<WORD>(each);
        SendMessageW(m_toolbar, TB_SETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    }
}

void CMenuBar::OpenSubMenu(int command) {
    auto it = m_subMenus.find(command);
    // A command whose menu is missing, null or already destroyed falls back to a plain WM_COMMAND,
    // so the key still does something.
    if (it == m_subMenus.end() || !IsMenu(it->second)) {
        SendMessageW(m_owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), reinterpret_cast<LPARAM>(m_hwnd));
        return;
    }
    RECT bar;
    GetWindowRect(m_hwnd, &bar);
    int index = static_cast<int>(SendMessageW(m_toolbar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0));
    // The left key's menu hangs from the bar's left end, the others from its right end.
    UINT flags = TPM_BOTTOMALIGN | (index == 0 ? TPM_LEFTALIGN : TPM_RIGHTALIGN);
    // The menu's bottom edge sits on the bar's top edge, so it opens upwards. The chosen item goes
    // to the owner as an ordinary WM_COMMAND.
    TrackPopupMenu(it->second, flags, index == 0 ? bar.left : bar.right, bar.top, 0, m_owner, nullptr);
}

// Does for a hardware key what a click does for the button at that index. An index with no button,
// or a disabled or hidden button, is ignored.
void CMenuBar::Press(int index) {
    TBBUTTON b{};
    if (!SendMessageW(m_toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)) ||
        !(b.fsState & TBSTATE_ENABLED) || (b.fsState & TBSTATE_HIDDEN)) {
        return;
    }
    // An entry may hold a null menu after SHCMBM_SETSUBMENU; OpenSubMenu then sends the command
    // instead.
    if (m_subMenus.count(b.idCommand)) {
        OpenSubMenu(b.idCommand);
    } else {
        SendMessageW(m_owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.idCommand), 0),
                     reinterpret_cast<LPARAM>(m_hwnd));
    }
}

LRESULT CMenuBar::CustomDraw(NMCUSTOMDRAW* cd) {
    switch (cd->dwDrawStage) {
        case CDDS_PREPAINT: {
            HBRUSH bk = CreateSolidBrush(RGB(48, 48, 48));
            FillRect(cd->hdc, &cd->rc, bk);
            DeleteObject(bk);
            // Asks for a notification per button; without it the item stage below would not be
            // reached.
            return CDRF_NOTIFYITEMDRAW;
        }
        case CDDS_ITEMPREPAINT: {
            // A button may be taller than the bar: the label is centred in what shows.
            RECT r = cd->rc;
            RECT bar{};
            GetClientRect(m_toolbar, &bar);
            r.top = std::max(r.top, bar.top);
            r.bottom = std::min(r.bottom, bar.bottom);
            if (cd->uItemState & CDIS_SELECTED) {
                HBRUSH hl = CreateSolidBrush(RGB(90, 120, 170));
                FillRect(cd->hdc, &r, hl);
                DeleteObject(hl);
            }
            // The button at the left edge gets no separator, so lines appear only between keys.
            if (r.left > 0) {
                RECT sep{r.left, r.top + Scale(4), r.left + std::max(1, Scale(1)), r.bottom - Scale(4)};
                HBRUSH line = CreateSolidBrush(RGB(110, 110, 110));
                FillRect(cd->hdc, &sep, line);
                DeleteObject(line);
            }
            WCHAR text[128] = {};
            TBBUTTONINFOW info{};
            info.cbSize = sizeof info;
            info.dwMask = TBIF_TEXT;
            info.pszText = text;
            info.cchText = 128;
            // The item is looked up by command id, which is what dwItemSpec holds, and not by its
            // index.
            SendMessageW(m_toolbar, TB_GETBUTTONINFOW, cd->dwItemSpec, reinterpret_cast<LPARAM>(&info));
            SetBkMode(cd->hdc, TRANSPARENT);
            SetTextColor(cd->hdc, (cd->uItemState & CDIS_DISABLED) ? RGB(130, 130, 130) : RGB(255, 255, 255));
            HFONT font = CreateFontW(-Scale(13), 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"");
            HGDIOBJ old = SelectObject(cd->hdc, font);
            DrawTextW(cd->hdc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            // The font has to be deselected before it can be deleted.
            SelectObject(cd->hdc, old);
            DeleteObject(font);
            // The button is fully painted here, so the toolbar must not draw its own version over
            // it.
            return CDRF_SKIPDEFAULT;
        }
        default: return CDRF_DODEFAULT;
    }
}

LRESULT CMenuBar::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Lets a program treat the bar's handle as a toolbar: messages in this range go on to the
    // child, whose result is returned. When buttons are added or removed this way, the widths are
    // shared out again.
    if (msg >= TB_ENABLEBUTTON && msg <= TB_HITTEST) {
        LRESULT r = SendMessageW(m_toolbar, msg, wParam, lParam);
        if (msg == TB_ADDBUTTONSW || msg == TB_INSERTBUTTONW || msg == TB_DELETEBUTTON) {
            SizeButtons();
        }
        return r;
    }
    switch (msg) {
        case WM_SIZE:
            // The screen turned: the keys share the bar's new width.
            if (m_toolbar) {
                MoveWindow(m_toolbar, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
                SendMessageW(m_toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(0, HIWORD(lParam)));
                SizeButtons();
            }
            return 0;
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == m_toolbar) {
                // The bar's handle replaces the toolbar's, so the owner sees the same sender for
                // clicks and for key presses.
                SendMessageW(m_owner, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(m_hwnd));
            }
            return 0;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr->hwndFrom != m_toolbar) return 0;
            if (hdr->code == NM_CUSTOMDRAW) return CustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(lParam));
            if (hdr->code == TBN_DROPDOWN) {
                OpenSubMenu(reinterpret_cast<NMTOOLBARW*>(lParam)->iItem);
                return TBDDRET_DEFAULT;
            }
            return 0;
        }
        case kPressKey: Press(static_cast<int>(wParam)); return 0;
        case WM_SHOWWINDOW:
            if (wParam) {
                // Showing a bar again raises it above other topmost windows, without activating
                // it.
                SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            return DefWindowProcW(m_hwnd, msg, wParam, lParam);
        case SHCMBM_GETSUBMENU: {
            // Uses find so that a query does not create an empty entry for the command.
            auto it = m_subMenus.find(static_cast<int>(lParam));
            return reinterpret_cast<LRESULT>(it == m_subMenus.end() ? nullptr : it->second);
        }
        case SHCMBM_SETSUBMENU: {
            // Creates the entry if needed and hands back the previous menu, null for a new
            // command, without destroying it.
            HMENU& slot = m_subMenus[static_cast<int>(wParam)];
            HMENU old = slot;
            slot = reinterpret_cast<HMENU>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case SHCMBM_GETMENU: return reinterpret_cast<LRESULT>(m_menu);
        case SHCMBM_OVERRIDEKEY: return TRUE;
        default: return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK CMenuBar::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CMenuBar* bar = Of(hwnd);
    if (!bar && msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        bar = new CMenuBar(hwnd, cs->hwndParent);
        // Stored before the toolbar is created, so that messages the child sends to its parent
        // during creation already reach the object.
        SetWindowLongW(hwnd, 0, reinterpret_cast<LONG_PTR>(bar));
        RECT c;
        GetClientRect(hwnd, &c);
        bar->m_toolbar = CreateWindowExW(0, TOOLBARCLASSNAME, nullptr,
                                         WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                                         0, 0, c.right, c.bottom, hwnd,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolbarId)), nullptr, nullptr);
        // The toolbar must be told the structure size before any button is added.
        SendMessageW(bar->m_toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(bar->m_toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(0, c.bottom));
        // Returning -1 makes CreateWindowExW fail, and Create then reports FALSE.
        return bar->m_toolbar ? 0 : -1;
    }
    if (!bar) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    // The last message a window gets. The bar leaves the list first, so the key hook can no longer
    // choose it, and the stored pointer is cleared before the object is deleted so that Of cannot
    // return a dead one. DestroyMenu also takes the sub-menus that are still attached to the menu.
    if (msg == WM_NCDESTROY) {
        {
            std::lock_guard lock(g_barsLock);
            auto& bars = Bars();
            bars.erase(std::remove_if(bars.begin(), bars.end(), [hwnd](const auto& b) { return b.first == hwnd; }),
                       bars.end());
        }
        if (bar->m_menu) DestroyMenu(bar->m_menu);
        SetWindowLongW(hwnd, 0, 0);
        delete bar;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    return bar->Handle(msg, wParam, lParam);
}

}  // namespace jux::shell

// On failure info->hwndMB is null, except when info or its parent window was rejected, where the
// structure is left untouched.
BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    return jux::shell::CMenuBar::Create(info);
}
