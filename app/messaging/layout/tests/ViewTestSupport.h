// A chat log view in a parent window on the memory-only screen, with an owner
// page that records what the view hands it, for the view and pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CChatLogView.h"
#include "HIDPI.h"
#include "jux/TestScreen.h"

namespace ViewTest {

struct Recorded {
    std::vector<WPARAM> focusMoves;  // WM_NEXTDLGCTL wParam: 1 previous, 0 next
    std::vector<WPARAM> chars;
};

inline Recorded& Log()
{
    static Recorded log;
    return log;
}

inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NEXTDLGCTL) {
        Log().focusMoves.push_back(wParam);
        return 0;
    }
    if (msg == WM_CHAR) {
        Log().chars.push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Owner final : public IChatLogOwner {
public:
    explicit Owner(HWND window) : m_window(window) {}
    HWND GetOwnerWindow() override { return m_window; }
    void InsertText(const WCHAR* text) override { inserted += reinterpret_cast<const char16_t*>(text); }
    std::u16string inserted;

private:
    HWND m_window;
};

// dpi: the screen density, fixed by the first call in the process.
inline HWND MakeParent(int dpi)
{
    static bool registered = [dpi] {
        jux::test::UseHeadlessScreen(dpi == 96 ? "480x640@96" : "480x640@192");
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"ChatLogTestParent";
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = dpi;
    // Below the task bar, which takes the stylus at the top of the screen.
    return CreateWindowExW(0, u"ChatLogTestParent", u"Chat", WS_VISIBLE, 0, dpi, 480, 640 - dpi, nullptr, nullptr,
                           nullptr, nullptr);
}

inline ChatMessageItem Message(int kind, const char16_t* name, const char16_t* text, int id = 0)
{
    return ChatMessageItem{kind, id, 22, CJuxString(name), CJuxString(u""), CJuxString(text)};
}

// Screen point of a view's client point.
inline POINT OnScreen(HWND view, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(view, &p);
    return p;
}

}  // namespace ViewTest
