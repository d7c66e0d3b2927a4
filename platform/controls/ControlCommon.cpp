/*
 * Helpers the controls share for talking to their parent, choosing colours and fonts, measuring
 * and registering classes. Messages to the parent are sent and not posted, so its handler has
 * finished, and may have changed the control, when a call returns. Measurements use a screen DC
 * that is released again before returning.
 */
#include "ControlCommon.h"

namespace jux::controls {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

int IdOf(HWND hwnd) { return GetDlgCtrlID(hwnd); }

void NotifyParent(HWND hwnd, int code) {
    HWND parent = GetParent(hwnd);
    if (parent) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(IdOf(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    }
}

HBRUSH ControlBrush(HWND hwnd, HDC dc, UINT msg) {
    const bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    // The defaults are set before the parent is asked, so that colours it sets on the DC win.
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_WINDOW));
    HWND parent = GetParent(hwnd);
    HBRUSH brush = nullptr;
    if (parent) {
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    }
    return brush ? brush : GetSysColorBrush(field ? COLOR_WINDOW : COLOR_WINDOW);
}

HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

std::u16string TextOf(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    // One extra place takes the ending zero; the resize below removes it.
    std::u16string text(static_cast<size_t>(n) + 1, u'\0');
    n = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

int LineHeight(HFONT font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontOr(font));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // VisibleLines in the edit control divides by this, so it must not be 0.
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

int Scaled(int px96) {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // Division rounds down: 2 at 144 dpi gives 3, at 120 dpi 2.
    return px96 * (dpi > 0 ? dpi : 96) / 96;
}

void RegisterControlClass(LPCWSTR name, WNDPROC proc) {
    WNDCLASSW wc{};
    // CS_DBLCLKS is needed for the edit to receive WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    // Room for the state pointer that StateOf reads at offset 0.
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

void TextAt(HDC dc, int x, int y, const std::u16string& text) {
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace jux::controls
