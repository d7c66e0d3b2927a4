/*
 * Shows forty sample lines in a child window that paints itself and tells its parent which line is
 * selected. Register has to succeed before Create can make a window; the object behind it is made
 * on WM_CREATE, kept in the window's user data and deleted on WM_NCDESTROY. Clicks and arrow keys
 * go through Select, which may also move the view, while the scroll bar moves only the view. Both
 * paths take m_top back from the scroll bar after its limits are applied, and Paint draws from
 * m_top and m_selected.
 */
#include "CDemoList.h"

#include <algorithm>

#include <jux/ThumbPosition.h>

namespace {
const WCHAR kClass[] = u"Demo List";
}

bool CDemoList::Register(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    return RegisterClassW(&wc) != 0;
}

HWND CDemoList::Create(HWND parent, const RECT& r, int id) {
    // For a child window the menu argument carries the control id, which Select reads back with
    // GetDlgCtrlID to sign its notifications.
    return CreateWindowExW(0, kClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

CDemoList::CDemoList(HWND hwnd) : m_hwnd(hwnd) {
    static const char16_t* names[] = {u"Alice", u"Bob", u"Carol", u"Dave", u"Eve", u"Frank", u"Grace", u"Heidi"};
    for (int i = 0; i < 40; ++i) {
        // The eight names repeat while the number runs on: i = 8 gives "Alice 9" and the last line
        // is "Heidi 40".
        std::u16string line = names[i % 8];
        line += u" ";
        for (char c : std::to_string(i + 1)) {
            line.push_back(static_cast<char16_t>(c));
        }
        m_lines.push_back(line);
    }
}

LRESULT CDemoList::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CDemoList*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
    // Messages sent before WM_CREATE find no object and get default handling. WM_CREATE itself
    // still goes on to OnMessage, whose result decides whether creation continues.
    if (msg == WM_CREATE) {
        self = new CDemoList(hwnd);
        SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    LRESULT result = self->OnMessage(msg, wParam, lParam);
    // WM_NCDESTROY is the window's last message, so the object can go now. The result was saved
    // beforehand, and the pointer is cleared first so that nothing can reach the deleted object.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
        delete self;
    }
    return result;
}

int CDemoList::LineHeight() const {
    HDC dc = GetDC(m_hwnd);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(m_hwnd, dc);
    // 24 pixels at 96 dpi, scaled; adding 48, half the divisor, rounds to nearest. At 110 dpi the
    // exact 27.5 becomes 28.
    return (dpi * 24 + 48) / 96;
}

void CDemoList::UpdateScrollBar() {
    RECT client;
    GetClientRect(m_hwnd, &client);
    // At least 1, even when the window is lower than one line: with a page of 0, Select would put
    // the top just below the selected line.
    int page = std::max(1, static_cast<int>(client.bottom) / LineHeight());
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, static_cast<int>(m_lines.size()) - 1,
                  static_cast<UINT>(page), m_top, 0};
    // SetScrollInfo returns the position after limiting it to the last full page. With 40 lines
    // and a page of 10 the top can be 30 at most, so a window that grows pulls m_top back.
    m_top = SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
}

void CDemoList::Select(int line) {
    // Up on the first line, or a click below the last one, stays on the nearest line. The clamp
    // needs at least one line, which the constructor provides.
    m_selected = std::clamp(line, 0, static_cast<int>(m_lines.size()) - 1);
    SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hwnd, SB_VERT, &si);
    int page = static_cast<int>(si.nPage);
    if (m_selected < m_top) {
        m_top = m_selected;
    } else if (m_selected >= m_top + page) {
        m_top = m_selected - page + 1;
    }
    UpdateScrollBar();
    InvalidateRect(m_hwnd, nullptr, FALSE);
    // Sent on every call, even if the selection stayed the same. LPARAM holds the line's text, not
    // the window handle usual in WM_COMMAND; the text belongs to m_lines.
    SendMessageW(GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hwnd), 1),
                 reinterpret_cast<LPARAM>(m_lines[static_cast<size_t>(m_selected)].c_str()));
}

LRESULT CDemoList::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            UpdateScrollBar();
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(m_hwnd);
            Select(m_top + GET_Y_LPARAM(lParam) / LineHeight());
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN) {
                Select(m_selected + (wParam == VK_UP ? -1 : 1));
            }
            return 0;
        case WM_CHAR:  // typed text belongs to the window around the list
            return SendMessageW(GetParent(m_hwnd), msg, wParam, lParam);
        case WM_VSCROLL: {
            SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(m_hwnd, SB_VERT, &si);
            int pos = si.nPos;
            switch (LOWORD(wParam)) {
                case SB_LINEUP: pos -= 1; break;
                case SB_LINEDOWN: pos += 1; break;
                case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
                case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: pos = jux::ThumbPosition(m_hwnd, SB_VERT, wParam); break;
                default: break;
            }
            SetScrollPos(m_hwnd, SB_VERT, pos, TRUE);
            m_top = GetScrollPos(m_hwnd, SB_VERT);
            InvalidateRect(m_hwnd, nullptr, FALSE);
            return 0;
        }
        default:
            return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

void CDemoList::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
    int height = LineHeight();
    LOGFONTW lf{};
    lf.lfHeight = -(height * 2 / 3);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // Runs on past the last line to fill the rest of the window with empty stripes. Every row is
    // thus painted, which is why repaints are requested without erasing. Stripe colours follow the
    // line number, not the screen row, so they move with the text.
    for (int y = 0, i = m_top; y < client.bottom; y += height, ++i) {
        RECT line{0, y, client.right, y + height};
        bool selected = i == m_selected;
        HBRUSH brush = CreateSolidBrush(selected ? RGB(40, 90, 180) : (i % 2 ? RGB(245, 245, 245) : RGB(255, 255, 255)));
        FillRect(dc, &line, brush);
        DeleteObject(brush);
        if (i < static_cast<int>(m_lines.size())) {
            SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
            RECT text = line;
            text.left += height / 3;
            const auto& s = m_lines[static_cast<size_t>(i)];
            DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
    }
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(m_hwnd, &ps);
}
