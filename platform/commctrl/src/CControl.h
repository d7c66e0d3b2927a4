// Base of the common controls: the object behind a control window, kept in
// the window's first extra-bytes slot from its first message to WM_NCDESTROY.
#pragma once

#include <string>

#include "commctrl.h"

namespace jux::controls {

class CControl {
public:
    explicit CControl(HWND hwnd) : m_hwnd(hwnd) {}
    virtual ~CControl() = default;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    virtual LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Registers a control class whose windows are made of T.
    template <class T>
    static bool Register(LPCWSTR className, UINT classStyle = CS_DBLCLKS);

protected:
    // Paints the whole client area into an off-screen bitmap.
    virtual void Paint(HDC dc, const RECT& client) = 0;

    HWND Hwnd() const { return m_hwnd; }
    HWND Parent() const;
    int Id() const { return GetDlgCtrlID(m_hwnd); }
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE)); }
    HFONT Font() const;
    // Height of a line in the control's font.
    int TextHeight() const;
    // Sends WM_NOTIFY with `hdr` (filled in here) to the parent; its answer.
    LRESULT Notify(UINT code, NMHDR* hdr) const;
    LRESULT Notify(UINT code) const;
    void Redraw() const { InvalidateRect(m_hwnd, nullptr, FALSE); }

    static int Scale(int n);
    static std::u16string TextOf(LPCWSTR text);
    // Copies `text` into a caller's buffer of `max` units, always terminated.
    static int CopyOut(const std::u16string& text, LPWSTR buffer, int max);

private:
    HWND m_hwnd;
    HFONT m_font = nullptr;
};

LRESULT DispatchToControl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, CControl* (*make)(HWND));

template <class T>
bool CControl::Register(LPCWSTR className, UINT classStyle) {
    WNDCLASSW wc{};
    wc.style = classStyle | CS_GLOBALCLASS;
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        return DispatchToControl(hwnd, msg, wParam, lParam, [](HWND h) -> CControl* { return new T(h); });
    };
    wc.cbWndExtra = sizeof(void*);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = className;
    WNDCLASSW existing{};
    return GetClassInfoW(nullptr, className, &existing) || RegisterClassW(&wc) != 0;
}

}  // namespace jux::controls
