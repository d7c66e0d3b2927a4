// The control's window: creation, messages, keys, stylus, timer, painting.
#include <cstdlib>
#include <string>

#include <aygshell.h>
#include <jux/ThumbPosition.h>

#include "CAppearanceManager.h"
#include "CContactListCtrl.h"
#include "CImageService.h"
#include "CServicesManager.h"
#include "ClPopupMenus.h"
#include "IClAlerts.h"
#include "IMessageWindow.h"
#include "ServiceGuids.h"

namespace {

std::atomic<bool> g_classRegistered{false};
const WCHAR ClassName[] = u"Contact List Wnd Class";

}  // namespace

bool CContactListCtrl::Create(DWORD style, const RECT& rect, HWND parent)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!g_classRegistered.exchange(true)) {
        WNDCLASSW wc = {};
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = &CContactListCtrl::WndProc;
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        wc.lpszClassName = ClassName;
        if (!RegisterClassW(&wc)) {
            g_classRegistered = false;
            return false;
        }
    }
    m_hwnd = CreateWindowExW(0, ClassName, u"CL", style | WS_CHILD | WS_VSCROLL, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, this);
    if (!m_hwnd)
        return false;
    m_guiThread = GetCurrentThreadId();
    m_statusAnswers = std::make_shared<ContactStatusInbox>(m_hwnd, WM_CL_STATUS_ANSWERS);
    m_timerId = SetTimer(m_hwnd, 1, 500, nullptr);
    return true;
}

LRESULT CContactListCtrl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    auto* self = reinterpret_cast<CContactListCtrl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) {
        if (msg == WM_CL_CHAT_ITEM)
            delete reinterpret_cast<ChatMessageItem*>(lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    switch (msg) {
    case WM_PAINT:
        self->OnPaint();
        return 0;
    case WM_DRAWITEM:
        if (wParam == 0)
            return DrawMenuItem(hwnd, *reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_MEASUREITEM:
        if (wParam == 0)
            return MeasureMenuItem(hwnd, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE))
            self->UpdateScrollBar();
        break;
    }
    case WM_CONTEXTMENU:
        self->ShowCurrentItemMenu(hwnd, x, y);
        return 0;
    case WM_KEYDOWN:
        self->OnKey(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        self->OnChar(wParam);
        return 0;
    case WM_TIMER:
        if (wParam == 1) {
            self->OnTimer();
            return 0;
        }
        if (wParam == RefreshTimerId) {
            KillTimer(hwnd, RefreshTimerId);
            self->m_refreshTimer = false;
            self->m_lastRefresh = 0;
            self->OnRefreshMessage();
            return 0;
        }
        break;
    case WM_VSCROLL:
        self->OnVScroll(wParam);
        return 0;
    case WM_LBUTTONDOWN:
        self->OnStylusDown(x, y);
        return 0;
    case WM_MOUSEMOVE:
        self->OnStylusMove(wParam, y);
        return 0;
    case WM_LBUTTONUP:
        self->OnStylusUp(x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        self->OnDoubleTap(x, y);
        return 0;
    case WM_CL_CHAT_ITEM:
        self->OnChatItem(static_cast<int>(wParam), reinterpret_cast<ChatMessageItem*>(lParam));
        return 0;
    case WM_CL_STATUS_ANSWERS:
        self->OnStatusAnswers();
        return 0;
    case WM_CL_REFRESH:
        self->OnRefreshMessage();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CContactListCtrl::OnKey(UINT key)
{
    switch (key) {
    case VK_RETURN: {
        bool toggled = ActOnCurrent([](CCLItem& item) { return item.OnEnter(); });
        if (toggled) {
            UpdateScrollBar();
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        return;
    }
    case VK_UP:
        MoveUp();
        break;
    case VK_DOWN:
        MoveDown();
        break;
    case VK_LEFT:
        MoveLeft();
        break;
    case VK_RIGHT:
        MoveRight();
        break;
    default:
        return;
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void CContactListCtrl::OnChar(WPARAM ch)
{
    if (ch >= '1' && ch <= '9')
        PostMessageW(GetParent(m_hwnd), WM_COMMAND, 500 + (ch - '1'), 0);
}

void CContactListCtrl::OnTimer()
{
    m_blink = m_blink ? 0 : 1;
    if (m_blink) {
        BYTE awake = 0;
        if (ReadByte(u"Don't sleep", awake) && awake && m_deps.dialogs)
            m_deps.dialogs->ResetIdleTimer();
    }
    // The sweep asks the list, which a flood keeps busy: on the control's
    // own thread, never the GUI's.
    bool leaving = false;
    {
        CJuxLock lock(m_lock);
        leaving = !m_leaving.empty();
    }
    if (leaving && m_deps.services && !m_sweepPosted.exchange(true))
        m_deps.services->PostEvent(m_queueId, ContactListWindowGuid, CJuxString(SweepEvent), nullptr, nullptr, false);
    if (HasAnyUnread())
        InvalidateRect(m_hwnd, nullptr, FALSE);
    if (m_droppedStrangers.load() && GetTickCount() - m_lastStrangerDrop.load() >= StrangersDroppedNoticeMs)
        TellDroppedStrangers();
}

void CContactListCtrl::TellDroppedStrangers()
{
    const int dropped = m_droppedStrangers.exchange(0);
    if (dropped <= 0 || !m_deps.alerts)
        return;
    const CJuxString text =
        CAppearanceManager::TextOf(302, u"More people not in your list wrote than the list keeps: the ") +
        CJuxString(std::to_string(dropped).c_str(), 65001) +
        CAppearanceManager::TextOf(303, u" who wrote first and whose chats were never opened were removed with "
                                        u"their messages.");
    m_deps.alerts->Warn(text);
}

void CContactListCtrl::OnVScroll(WPARAM wParam)
{
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    int height = client.bottom - client.top;
    int position = ScrollPos();
    int line = ClScaleY(20);
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        ScrollTo(position - line);
        break;
    case SB_LINEDOWN:
        ScrollTo(position + line);
        break;
    case SB_PAGEUP:
        ScrollTo(position - height);
        break;
    case SB_PAGEDOWN:
        ScrollTo(position + height);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        ScrollTo(jux::ThumbPosition(m_hwnd, SB_VERT, wParam));
        break;
    default:
        break;
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

CCLItem* CContactListCtrl::HitTestAt(int x, int y)
{
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    CCLRootItem* root = GetRoot(m_mode);
    if (!root)
        return nullptr;
    return root->HitTest(x, static_cast<unsigned>(y + ScrollPos()), client.right - client.left);
}

void CContactListCtrl::OnStylusDown(int x, int y)
{
    m_pressX = x;
    m_pressY = m_lastY = y;
    m_stylusDown = 1;
    bool hit = false;
    {
        CJuxLock lock(m_lock);
        if (CCLItem* item = HitTestAt(x, y)) {
            SetCurrentItem(item);
            m_rememberedColumn = item->GetColumn();
            hit = true;
        }
    }
    if (hit) {
        InvalidateRect(m_hwnd, nullptr, FALSE);
        SHRGINFO info = {};
        info.cbSize = sizeof(info);
        info.hwndClient = m_hwnd;
        info.ptDown.x = x;
        info.ptDown.y = y;
        info.dwFlags = SHRG_RETURNCMD | SHRG_LONGDELAY;
        if (SHRecognizeGesture(&info) == GN_CONTEXTMENU) {
            // The held stylus asks for the item's menu.
            POINT screen = {x, y};
            ClientToScreen(m_hwnd, &screen);
            SendMessageW(m_hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hwnd), MAKELPARAM(screen.x, screen.y));
        }
    }
}

void CContactListCtrl::OnStylusMove(WPARAM flags, int y)
{
    if (!(flags & MK_LBUTTON) || !m_stylusDown || m_menuShown)
        return;
    ScrollTo(ScrollPos() + (m_lastY - y) * 2);
    InvalidateRect(m_hwnd, nullptr, FALSE);
    m_lastY = y;
}

void CContactListCtrl::OnStylusUp(int x, int y)
{
    if (!m_stylusDown)
        return;
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    int chat = m_deps.messages ? m_deps.messages->GetCurrentContact() : 0;
    if (2 * std::abs(x - m_pressX) > client.right - client.left && chat != 0 && !m_menuShown) {
        m_deps.messages->OpenChat(chat, 0);
    } else if (std::abs(m_pressY - y) < 8) {
        bool relayout = false;
        {
            CJuxLock lock(m_lock);
            if (CCLItem* item = HitTestAt(x, y))
                relayout = item->OnTap(x, y + ScrollPos(), client.right - client.left);
        }
        if (relayout) {
            UpdateScrollBar();
            InvalidateRect(m_hwnd, nullptr, TRUE);
        }
    }
    m_stylusDown = 0;
    m_menuShown = 0;
}

void CContactListCtrl::OnDoubleTap(int x, int y)
{
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    int width = client.right - client.left;
    int treeY = y + ScrollPos();
    ActOnCurrent([&](CCLItem& item) { return item.OnDoubleTap(x, treeY, width); });
}

bool CContactListCtrl::ActOnCurrent(const std::function<bool(CCLItem&)>& header)
{
    int contact = 0;
    bool result = false;
    {
        CJuxLock lock(m_lock);
        if (!m_current)
            return false;
        // A contact opens its chat, which must not run under the lock.
        if (m_current->GetKind() == CCLItem::Kind::Contact)
            contact = m_current->GetId();
        else
            result = header(*m_current);
    }
    if (contact)
        OpenChatWithPending(contact);
    return result;
}

void CContactListCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    int position = ScrollPos();
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH background = m_deps.images ? m_deps.images->GetBackgroundBrush(0) : nullptr;
    FillRect(memory, &client, background ? background : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
        CJuxLock lock(m_lock);
        if (CCLRootItem* root = GetRoot(m_mode)) {
            RECT item = {client.left, -position, client.right, -position + root->GetHeight()};
            root->Paint(memory, item, client, true);
        }
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(m_hwnd, &ps);
}
