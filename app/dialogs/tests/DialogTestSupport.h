// Screen, skin and scripting for the dialog tests: a script runs inside a
// modal dialog's loop, and actions queued with Later run inside the next
// nested loop (a message box the script opened).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <jux/TestScreen.h>

#include "CAppearanceManager.h"
#include "CServicesManager.h"
#include "HIDPI.h"
#include "DialogScript.h"

#ifndef JUX_TEST_SCREEN
#define JUX_TEST_SCREEN "480x640@192"
#endif

namespace dialogtest {

// Taps a point given in a window's client coordinates.
inline void TapClient(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
}

inline POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A tabbed dialog (Base) that runs Self's script from its own loop once its
// pages are up.
template <class Base, class Self>
class Scripted : public Base {
public:
    using Base::Base;
    static constexpr UINT kRunScript = WM_APP + 1;

    std::function<void(Self&)> script;

    void OnInitDialog() override
    {
        Base::OnInitDialog();
        if (this->PageCount() > 0)
            PostMessageW(this->GetHwnd(), kRunScript, 0, 0);
    }
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript) {
            jux::test::RunUntilIdle();
            if (script)
                script(static_cast<Self&>(*this));
            return 1;
        }
        return Base::DialogProc(hwnd, message, wParam, lParam);
    }
    void Command(int id) { SendMessageW(this->GetHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
};

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jux::test::UseHeadlessScreen(JUX_TEST_SCREEN);
        HDC dc = GetDC(nullptr);
        g_HIDPI_LogPixelsX = GetDeviceCaps(dc, LOGPIXELSX);
        g_HIDPI_LogPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    void TearDown() override { jux::test::RunUntilIdle(); }
    // The program folder's default skin and English texts.
    void MakeAppearance()
    {
        m_dir = CJuxString(JUX_PROGRAM_FOLDER, 65001);
        m_appearance = std::make_unique<CAppearanceManager>(&m_services, &m_dir);
    }
    static int Dpi() { return g_HIDPI_LogPixelsX; }

    Services::CServicesManager m_services;
    CJuxString m_dir;
    std::unique_ptr<CAppearanceManager> m_appearance;
};

}  // namespace dialogtest
