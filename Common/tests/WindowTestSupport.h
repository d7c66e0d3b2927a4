// Screen, parent window and notification log for the window-class tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "HIDPI.h"
#include "jux/TestScreen.h"
#include "windows.h"

#ifndef JUX_TEST_SCREEN
// A build can choose another screen by defining this macro before the header is read.
#define JUX_TEST_SCREEN "480x640@192"
#endif

struct Notice {
    UINT msg;
    WPARAM wParam;
    // Kept as the raw value: if it carries a pointer, what it points to may be gone when a test
    // looks.
    LPARAM lParam;
};

// The static local of an inline function is one list for the whole program, whichever source file
// calls it.
inline std::vector<Notice>& Notices() {
    static std::vector<Notice> notices;
    return notices;
}

inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // WM_USER itself is logged and WM_APP is not; WM_COMMAND, below the range, gets default
    // handling.
    if (msg >= WM_USER && msg < WM_APP) {
        Notices().push_back(Notice{msg, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Selects the screen and, as the program does at start-up, the density.
inline void SetUpScreen() {
    // The initializer runs on the first call only, so later tests reuse the registered class and
    // the density.
    static bool done = [] {
        jux::test::UseHeadlessScreen(JUX_TEST_SCREEN);
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"TestParent";
        RegisterClassW(&wc);
        HDC dc = GetDC(nullptr);
        g_HIDPI_LogPixelsX = GetDeviceCaps(dc, LOGPIXELSX);
        g_HIDPI_LogPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        return true;
    }();
    (void)done;
}

// A visible top-level window to hold the controls under test.
class ParentWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpScreen();
        // Emptied before the window exists, so notices sent during its creation are kept.
        Notices().clear();
        m_parent = CreateWindowExW(0, u"TestParent", u"Parent", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_parent);
    }
    void TearDown() override {
        // A test may already have destroyed the parent itself.
        if (IsWindow(m_parent)) {
            DestroyWindow(m_parent);
        }
        jux::test::RunUntilIdle();
    }
    // Returns copies in order of arrival; later notices don't alter them.
    std::vector<Notice> NoticesOf(UINT msg) const {
        std::vector<Notice> out;
        for (const Notice& n : Notices()) {
            if (n.msg == msg) {
                out.push_back(n);
            }
        }
        return out;
    }
    static int S(int size) { return HIDPI_ScaleX(size); }

    HWND m_parent = nullptr;
};
