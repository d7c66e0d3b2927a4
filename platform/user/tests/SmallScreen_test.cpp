// The low-density screen: sizes and the work area follow 96 dpi.
#include "TestWindow.h"

TEST(SmallScreen, MetricsWorkAreaAndPainting) {
    jux::test::UseHeadlessScreen("240x320@96");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
    // Half of the 26 that a 192 dpi screen gives.
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 13);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The task bar takes rows 0 to 25, which leaves 294 of the 320 rows.
    EXPECT_EQ(work.top, 26);
    EXPECT_EQ(work.bottom, 320);

    // A class of its own, since RecordingClass would call UseHeadlessScreen without this mode.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 0));
    wc.lpszClassName = u"Small";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, u"Small", u"Small screen", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    RECT r;
    GetWindowRect(w, &r);
    // With CW_USEDEFAULT throughout, the window spans the screen's width and starts below the task
    // bar.
    EXPECT_EQ(r.right, 240);
    EXPECT_EQ(r.top, 26);
    jux::test::RunUntilIdle();
    EXPECT_EQ(jux::test::ReadPixel(120, 300), 0xFF008000u);
    // Columns run from 0 to 239, so 240 is the first one outside and reads as 0.
    EXPECT_EQ(jux::test::ReadPixel(240, 300), 0u);  // outside the screen
    EXPECT_TRUE(jux::test::SaveScreenshot("small_screen.png"));
    // No fixture cleans up here.
    DestroyWindow(w);
}
