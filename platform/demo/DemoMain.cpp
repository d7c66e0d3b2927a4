// A window program on the device screen: a list, typed text and a clock tick.
// Ctrl+R turns the screen; closing the window ends the program.
#include <string>

#include "CDemoList.h"
#include "jux/TrayIcons.h"

namespace {

constexpr int kListId = 1;
constexpr UINT kTrayMessage = WM_USER + 100;

// One instance serves the whole program: the message handlers change it and invalidate the window,
// and PaintHeader turns it into text at the next WM_PAINT. Nothing is drawn outside that path.
struct State {
    HWND list = nullptr;
    std::u16string typed;
    std::u16string status = u"Tap a name, type some text, press Ctrl+R";
    int ticks = 0;
};
State g_state;

// Turns a size given for 96 dpi into device pixels. Adding 48, half of 96, rounds to the nearest
// pixel: at 144 dpi a size of 13 gives (1872 + 48) / 96 = 20.
int Scale(HWND hwnd, int size) {
    HDC dc = GetDC(hwnd);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(hwnd, dc);
    return (dpi * size + 48) / 96;
}

void Layout(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The header strip must hold PaintHeader's three rows: a margin of 2 and 3 * 20 come to 62, so
    // 64 leaves a little room. Change both together.
    int lines = Scale(hwnd, 64);
    MoveWindow(g_state.list, 0, lines, client.right, client.bottom - lines, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void PaintHeader(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    int line = Scale(hwnd, 20);
    LOGFONTW lf{};
    // A negative height asks for the character height; a positive one would be taken as the cell
    // height, with the leading included.
    lf.lfHeight = -Scale(hwnd, 13);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    std::u16string typed = u"Typed: " + g_state.typed + u"_";
    std::u16string ticks = u"Seconds: ";
    // Digits are plain ASCII, so widening each char gives the right UTF-16 unit.
    for (char c : std::to_string(g_state.ticks)) {
        ticks.push_back(static_cast<char16_t>(c));
    }
    const std::u16string* texts[] = {&g_state.status, &typed, &ticks};
    for (int i = 0; i < 3; ++i) {
        // At 96 dpi row 1 runs from 2 + 20 = 22 down to 42, where row 2 starts.
        RECT r{Scale(hwnd, 4), Scale(hwnd, 2) + i * line, client.right, Scale(hwnd, 2) + (i + 1) * line};
        DrawTextW(dc, texts[i]->c_str(), static_cast<int>(texts[i]->size()), &r, DT_LEFT | DT_SINGLELINE);
    }
    // The font has to leave the device context before DeleteObject, as a selected font must not be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(hwnd, &ps);
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // The 10 by 10 size is only a start; Layout gives the list its real place on WM_SIZE.
            g_state.list = CDemoList::Create(hwnd, RECT{0, 0, 10, 10}, kListId);
            SetTimer(hwnd, 1, 1000, nullptr);
            jux::AddTrayIcon(jux::TrayIcon{hwnd, 1, kTrayMessage, nullptr, u"Demo"});
            return 0;
        case WM_SIZE:
            // Without a list window there is nothing to place.
            if (g_state.list) {
                Layout(hwnd);
            }
            return 0;
        case WM_SETTINGCHANGE:
            g_state.status = u"The screen turned";
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            PaintHeader(hwnd);
            return 0;
        case WM_TIMER:
            ++g_state.ticks;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_CHAR:
            if (wParam == VK_BACK) {
                // Backspace on empty text does nothing, since pop_back needs at least one
                // character.
                if (!g_state.typed.empty()) {
                    g_state.typed.pop_back();
                }
            } else if (wParam >= 0x20) {
                // Control characters below 0x20, such as Return and Tab, are left out of the text.
                g_state.typed.push_back(static_cast<char16_t>(wParam));
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_COMMAND:
            // For this id lParam is read as a pointer to zero-terminated UTF-16 text, not as the
            // control handle WM_COMMAND usually carries. A null one is ignored.
            if (LOWORD(wParam) == kListId && lParam) {
                g_state.status = u"Selected: ";
                g_state.status += reinterpret_cast<const char16_t*>(lParam);
                SetWindowTextW(hwnd, (u"Jux demo - " + std::u16string(reinterpret_cast<const char16_t*>(lParam))).c_str());
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_CONTEXTMENU: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(g_state.list, &p);
            g_state.status = u"Tap and hold in the list";
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case kTrayMessage:
            // The icon's callback message brings the mouse message in lParam.
            if (lParam == WM_LBUTTONUP) {
                g_state.status = u"The task bar icon was tapped";
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_DESTROY:
            // The window and the id 1 must match those given to AddTrayIcon.
            jux::RemoveTrayIcon(hwnd, 1);
            KillTimer(hwnd, 1);
            // Posts WM_QUIT, for which GetMessageW returns 0, so the loop in main ends.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int main() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.hbrBackground = CreateSolidBrush(RGB(230, 236, 245));
    wc.lpszClassName = u"Jux Demo";
    // Both classes have to exist before the window does, because WM_CREATE already makes the list.
    if (!RegisterClassW(&wc) || !CDemoList::Register(nullptr)) {
        return 1;
    }
    // WS_CLIPCHILDREN keeps the background erase off the list; the timer invalidates the whole
    // client area on each tick.
    HWND main = CreateWindowExW(0, u"Jux Demo", u"Jux demo", WS_VISIBLE | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!main) {
        return 1;
    }
    // Typed characters go to the window with the focus, and MainProc is where WM_CHAR is
    // collected.
    SetFocus(main);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
