/*
 * Ties a window to a C++ object and gives the common controls their shared behaviour. The window
 * procedure hands each message to DispatchToControl, which finds or makes the object in the
 * window's extra bytes and calls its virtual Proc. A derived Proc handles its own messages and
 * passes the rest to CControl::Proc, which paints through the derived Paint and keeps the font.
 */
#include "CControl.h"

#include <algorithm>
#include <cstring>

#include "jux/Surface.h"

namespace jux::controls {

LRESULT DispatchToControl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, CControl* (*make)(HWND)) {
    auto* self = reinterpret_cast<CControl*>(GetWindowLongW(hwnd, 0));
    // The object comes with the window's first message.
    if (!self && msg != WM_NCDESTROY && IsWindow(hwnd)) {
        // WM_NCDESTROY is left out above, as it would make an object only to delete it.
        self = make(hwnd);
        SetWindowLongW(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        // The slot is cleared first, so no message can reach the deleted object through it.
        SetWindowLongW(hwnd, 0, 0);
        delete self;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    return self->Proc(msg, wParam, lParam);
}

LRESULT CControl::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hwnd, &ps);
            RECT client;
            GetClientRect(m_hwnd, &client);
            // An empty client area has nothing to draw, but EndPaint must still run to end the
            // paint cycle.
            if (client.right > 0 && client.bottom > 0) {
                HDC mem = CreateCompatibleDC(dc);
                HBITMAP bmp = CreateCompatibleBitmap(dc, client.right, client.bottom);
                HGDIOBJ oldBmp = SelectObject(mem, bmp);
                HGDIOBJ oldFont = SelectObject(mem, Font());
                Paint(mem, client);
                BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
                // The old font and bitmap go back first, since a bitmap still selected into a DC
                // cannot be deleted.
                SelectObject(mem, oldFont);
                SelectObject(mem, oldBmp);
                DeleteObject(bmp);
                DeleteDC(mem);
            }
            EndPaint(m_hwnd, &ps);
            return 0;
        }
        // Claims the erasing as done: Paint covers the whole client area, and erasing first would
        // flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT:
            // The font is borrowed: it stays the sender's to delete.
            m_font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) {
                Redraw();
            }
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
        case WM_ENABLE:
        case WM_SIZE: Redraw(); break;
        default: break;
    }
    return DefWindowProcW(m_hwnd, msg, wParam, lParam);
}

HWND CControl::Parent() const {
    HWND p = GetParent(m_hwnd);
    return p ? p : reinterpret_cast<HWND>(GetWindowLongW(m_hwnd, GWL_HWNDPARENT));
}

HFONT CControl::Font() const {
    return m_font ? m_font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int CControl::TextHeight() const {
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, Font());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    return tm.tmHeight;
}

// Callers with a larger structure pass its leading header, so the parent can cast back to the
// whole. Without a parent the answer is 0.
LRESULT CControl::Notify(UINT code, NMHDR* hdr) const {
    hdr->hwndFrom = m_hwnd;
    hdr->idFrom = static_cast<UINT_PTR>(Id());
    hdr->code = code;
    HWND parent = Parent();
    return parent ? SendMessageW(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

LRESULT CControl::Notify(UINT code) const {
    NMHDR hdr{};
    return Notify(code, &hdr);
}

// Converts a length at 96 DPI, rounding to nearest: 3 at 144 DPI is (432 + 48) / 96 = 5.
int CControl::Scale(int n) {
    return (GetScreenDpi() * n + 48) / 96;
}

std::u16string CControl::TextOf(LPCWSTR text) {
    // A pointer value below 65536 is a resource number, and reading it as text would fault.
    if (!text || IS_INTRESOURCE(text)) {
        return {};
    }
    return std::u16string(text);
}

int CControl::CopyOut(const std::u16string& text, LPWSTR buffer, int max) {
    if (!buffer || max <= 0) {
        return 0;
    }
    // One unit is kept for the terminator: five units into a buffer of 4 copy 3, and 3 is
    // returned.
    int n = std::min(static_cast<int>(text.size()), max - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

}  // namespace jux::controls
