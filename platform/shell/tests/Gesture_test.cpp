/*
 * Runs SHRecognizeGesture inside a window procedure, as an application would on WM_LBUTTONDOWN,
 * and checks what it returns. The procedure logs its messages and leaves the result, the call
 * count and one screen pixel in globals. The tests inject stylus input at a point in the window,
 * run the loop until it is idle, then compare those globals with the log. The globals outlive a
 * test, so the fixture resets the result and the count before each one.
 */
#include "TestWindow.h"
#include "aygshell.h"
#include "jux/Surface.h"

namespace {

// 12345 differs from both results tested, 0 and GN_CONTEXTMENU, so finding it afterwards means the
// recogniser never returned.
DWORD g_result = 12345;
int g_calls = 0;
uint32_t g_topDot = 0;  // the screen above the press once the gesture is recognised

LRESULT GestureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MessageLog::Get().Add(Seen{hwnd, msg, wParam, lParam});
    if (msg == WM_LBUTTONDOWN) {
        SHRGINFO rg{sizeof rg, hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, SHRG_RETURNCMD};
        g_result = SHRecognizeGesture(&rg);
        ++g_calls;
        // The ring is wiped by the next paint; until then its top dot shows above the press.
        POINT top = rg.ptDown;
        ClientToScreen(hwnd, &top);
        // The offset is 12 pixels at 96 dpi, scaled and rounded: at 192 dpi (192 * 12 + 48) / 96
        // gives 24.
        g_topDot = jux::test::ReadPixel(top.x, top.y - (jux::GetScreenDpi() * 12 + 48) / 96);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class GestureTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A class name can be registered only once per process, so the static keeps the first
        // outcome for later tests.
        static bool once = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = GestureProc;
            wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            wc.lpszClassName = u"Gesture";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(once);
        g_result = 12345;
        g_calls = 0;
        hwnd = CreateWindowExW(0, u"Gesture", u"Gesture", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        jux::test::RunUntilIdle();
        centre = ScreenOf(hwnd, 60, 60);
    }
    HWND hwnd = nullptr;
    POINT centre{};
};

TEST_F(GestureTest, HoldingStillGivesTheContextMenuGesture) {
    jux::test::PressAndHold(centre.x, centre.y, 800);
    jux::test::RunUntilIdle();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_result, static_cast<DWORD>(GN_CONTEXTMENU));
    EXPECT_EQ(g_topDot & 0xFFFFFF, 0xDC2828u);  // red, as the device draws it
    // One context-menu message for the press, at the pressed point.
    auto menus = MessageLog::Get().Of(WM_CONTEXTMENU, hwnd);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), centre.x);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), centre.y);
}

TEST_F(GestureTest, QuickTapOrMoveIsNoGestureAndKeepsItsMessages) {
    jux::test::Tap(centre.x, centre.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(g_result, 0u);
    EXPECT_EQ(MessageLog::Get().Of(WM_LBUTTONUP, hwnd).size(), 1u);  // the lift still reaches the window
    EXPECT_TRUE(MessageLog::Get().Of(WM_CONTEXTMENU, hwnd).empty());

    // The tap has already left 0 here; without this reset the drag's check could pass on the old
    // value.
    g_result = 12345;
    jux::test::StylusDown(centre.x, centre.y);
    jux::test::StylusMove(centre.x + 40, centre.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(g_result, 0u);
    EXPECT_FALSE(MessageLog::Get().Of(WM_MOUSEMOVE, hwnd).empty());
    jux::test::StylusUp(centre.x + 40, centre.y);
    jux::test::RunUntilIdle();

    // Without a window there is nothing to watch, and the answer is again 0.
    SHRGINFO none{sizeof none, nullptr, POINT{}, SHRG_RETURNCMD};
    EXPECT_EQ(SHRecognizeGesture(&none), 0u);
}

}  // namespace
