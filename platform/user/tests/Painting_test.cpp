/*
 * Checks what windows leave on the screen by comparing single pixels, with messages from the
 * shared MessageLog as a second witness. The painting tests create windows whose background
 * brushes give each class its own colour, call RunUntilIdle so pending paints are done, and then
 * read pixels through PixelIn or ReadPixel. Where messages are counted, the log is cleared after
 * the first paint, so the counts cover just the step under test. Two tests at the end stand
 * outside the fixture and check the parsing of screen modes and the scaling of system metrics with
 * density.
 */
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../../display/src/CScreen.h"
#include "TestWindow.h"
#include "jux/TaskBar.h"

using jux::test::ReadPixel;
using jux::test::RunUntilIdle;

namespace {

// Pixels read back are 0xAARRGGBB with full alpha, while RGB() builds a COLORREF with red in the
// low byte. Red is thus 0xFFFF0000 here but 0x000000FF as a brush colour.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// A class per colour: the background brush paints the whole window.
const WCHAR* ColourClass(COLORREF colour, const WCHAR* name) {
    WNDCLASSW wc{};
    // The fixture is built anew for each test, but a registered class stays for the whole process.
    // From the second test on the lookup succeeds, and neither a second brush nor a second
    // registration is made.
    if (!GetClassInfoW(nullptr, name, &wc)) {
        wc.lpfnWndProc = RecordingProc;
        wc.hbrBackground = CreateSolidBrush(colour);
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
    return name;
}

// A parent turns the window into a WS_CHILD with x and y in the parent's client area. Passing a
// style replaces the WS_VISIBLE default, so a caller that still wants the window visible must name
// it again.
HWND Make(const WCHAR* cls, HWND parent, int x, int y, int w, int h, DWORD style = WS_VISIBLE) {
    return CreateWindowExW(0, cls, u"", (parent ? WS_CHILD : 0) | style, x, y, w, h, parent, nullptr, nullptr,
                           nullptr);
}

uint32_t PixelIn(HWND hwnd, int x, int y) {
    POINT p = ScreenOf(hwnd, x, y);
    return ReadPixel(p.x, p.y);
}

}  // namespace

class PaintingTest : public WindowTest {
protected:
    const WCHAR* red = ColourClass(RGB(255, 0, 0), u"Red");
    const WCHAR* blue = ColourClass(RGB(0, 0, 255), u"Blue");
    const WCHAR* green = ColourClass(RGB(0, 255, 0), u"Green");
};

TEST_F(PaintingTest, BackgroundsPaintAndTheTaskBarStaysOnTop) {
    HWND top = Make(red, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    // The child covers 10 to 59 of its parent in both directions. Its own (49, 49) is therefore
    // its last pixel, and (60, 60) in the parent is the first one past its corner.
    HWND child = Make(blue, top, 10, 10, 50, 50);
    RunUntilIdle();
    EXPECT_EQ(PixelIn(top, 5, 5), kRed);
    EXPECT_EQ(PixelIn(child, 0, 0), kBlue);
    EXPECT_EQ(PixelIn(child, 49, 49), kBlue);
    EXPECT_EQ(PixelIn(top, 60, 60), kRed);
    // A window moved over the task bar is covered by it.
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RunUntilIdle();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_NE(ReadPixel(200, 2), kRed);
    // The bottom of a RECT is exclusive: r.bottom - 1 is the window's last row and r.bottom the
    // first row of what lies below.
    EXPECT_EQ(ReadPixel(200, r.bottom - 1), kRed);
    EXPECT_NE(ReadPixel(200, r.bottom), kRed);  // the desktop shows again below it

    // Full screen: without the bar the window shows there and gets the taps.
    jux::ShowTaskBar(false);
    RunUntilIdle();
    EXPECT_EQ(ReadPixel(200, 2), kRed);
    MessageLog::Get().Clear();
    jux::test::Tap(200, 2);
    RunUntilIdle();
    EXPECT_EQ(MessageLog::Get().Of(WM_LBUTTONDOWN, top).size(), 1u);
    jux::ShowTaskBar(true);
    RunUntilIdle();
    // Sampled rather than written as a constant, so the check after hiding the window holds
    // whatever colour the bar has at this point.
    uint32_t bar = ReadPixel(200, 2);
    EXPECT_NE(bar, kRed);
    ShowWindow(top, SW_HIDE);  // what was under the window, the bar included, shows again
    RunUntilIdle();
    EXPECT_EQ(ReadPixel(200, 2), bar);
    EXPECT_NE(ReadPixel(200, 300), kRed);
}

TEST_F(PaintingTest, SiblingsAboveAreNotPaintedOver) {
    HWND top = Make(red, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    HWND below = Make(blue, top, 0, 0, 100, 100);
    // The siblings overlap from 50 to 99. Point (75, 75) lies in both, (25, 25) just in the lower
    // one and (125, 125) just in the upper one, so the last turns to the parent's red once the
    // upper one is hidden.
    HWND above = Make(green, top, 50, 50, 100, 100);
    RunUntilIdle();
    MessageLog::Get().Clear();
    InvalidateRect(below, nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(MessageLog::Get().Of(WM_PAINT, below).size(), 1u);
    EXPECT_TRUE(MessageLog::Get().Of(WM_PAINT, above).empty());
    EXPECT_EQ(PixelIn(top, 75, 75), kGreen);
    EXPECT_EQ(PixelIn(top, 25, 25), kBlue);

    // Hiding the upper one shows what lies below it again.
    ShowWindow(above, SW_HIDE);
    RunUntilIdle();
    EXPECT_EQ(PixelIn(top, 75, 75), kBlue);
    EXPECT_EQ(PixelIn(top, 125, 125), kRed);
}

TEST_F(PaintingTest, ParentsRepaintChildrenUnlessTheyClipThem) {
    HWND clipping = Make(red, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         WS_VISIBLE | WS_CLIPCHILDREN);
    HWND child = Make(blue, clipping, 10, 10, 50, 50);
    RunUntilIdle();
    MessageLog::Get().Clear();
    InvalidateRect(clipping, nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(MessageLog::Get().Of(WM_ERASEBKGND, clipping).size(), 1u);
    EXPECT_TRUE(MessageLog::Get().Of(WM_PAINT, child).empty());
    EXPECT_EQ(PixelIn(child, 20, 20), kBlue);

    // Same window and same invalidation as before with just this style bit gone, so the child's
    // extra WM_PAINT can come from nothing else. Without clipping the parent's erase covers the
    // child, which has to paint again.
    SetWindowLongW(clipping, GWL_STYLE, GetWindowLongW(clipping, GWL_STYLE) & ~WS_CLIPCHILDREN);
    MessageLog::Get().Clear();
    InvalidateRect(clipping, nullptr, TRUE);
    RunUntilIdle();
    auto paints = MessageLog::Get().Of(WM_PAINT);
    // Fatal on a mismatch, since the lines below index both entries.
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].hwnd, clipping);  // the parent first, then the child over it
    EXPECT_EQ(paints[1].hwnd, child);
    EXPECT_EQ(PixelIn(child, 20, 20), kBlue);
}

TEST_F(PaintingTest, ChildrenLaidOutWhileHiddenPaintWholeWhenShown) {
    // WS_VISIBLE is left out, so the parent starts hidden and the child is resized before anything
    // is on the screen.
    HWND top = Make(red, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, WS_CLIPCHILDREN);
    HWND child = Make(blue, top, 0, 0, 10, 10);
    MoveWindow(child, 0, 0, 200, 200, TRUE);
    ShowWindow(top, SW_SHOW);
    RunUntilIdle();
    // Lies outside the child's first 10x10 size, so it is blue only if the area gained while
    // hidden is painted too.
    EXPECT_EQ(PixelIn(child, 150, 150), kBlue);
    EXPECT_EQ(PixelIn(top, 250, 250), kRed);
}

TEST_F(PaintingTest, CaretInvertsItsBarAndSurvivesRepaints) {
    HWND top = Make(red, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    RunUntilIdle();
    ASSERT_TRUE(CreateCaret(top, nullptr, 2, 20));
    // The 2x20 bar covers columns 30 to 31 and rows 40 to 59. Hence (31, 59) is its last pixel and
    // (32, 40) the first one to its right.
    SetCaretPos(30, 40);
    EXPECT_EQ(PixelIn(top, 30, 40), kRed);  // hidden until shown
    ShowCaret(top);
    // Read without running the message loop: showing, hiding and moving the caret must change the
    // screen at once.
    uint32_t inverted = PixelIn(top, 31, 59);
    EXPECT_NE(inverted, kRed);
    EXPECT_EQ(PixelIn(top, 32, 40), kRed);
    InvalidateRect(top, nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(PixelIn(top, 30, 40), inverted);  // drawn again after the paint
    POINT p;
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 30);
    HideCaret(top);
    // Inverting twice restores a pixel. If the repaint had left the caret's drawn state out of
    // step with the screen, hiding it would leave inverted pixels behind.
    EXPECT_EQ(PixelIn(top, 30, 40), kRed);
    ShowCaret(top);
    SetCaretPos(60, 40);
    EXPECT_EQ(PixelIn(top, 30, 40), kRed);
    EXPECT_EQ(PixelIn(top, 60, 40), inverted);
    DestroyWindow(top);  // takes the caret along
    EXPECT_FALSE(DestroyCaret());
}

TEST_F(PaintingTest, ScreenshotIsAPng) {
    Make(red, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    RunUntilIdle();
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/jux_painting_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/screen.png";
    ASSERT_TRUE(jux::test::SaveScreenshot(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison skips
    // the first byte.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::remove(path.c_str());
    rmdir(folder);
}

TEST_F(PaintingTest, RotationResizesFullWindowsAndTellsThem) {
    HWND top = Make(red, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    HWND small = Make(blue, nullptr, 10, 100, 50, 50);
    SetForegroundWindow(top);
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    RunUntilIdle();
    MessageLog::Get().Clear();
    jux::test::Rotate();
    RunUntilIdle();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), h);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), w);
    RECT work, r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(top, &r);
    // Width and height trade places: the full window now ends at the old height on the right and
    // at the old width at the bottom, still starting below the task bar.
    EXPECT_EQ(r.right, h);
    EXPECT_EQ(r.bottom, w);
    EXPECT_EQ(r.top, work.top);
    auto sizes = MessageLog::Get().Of(WM_SIZE, top);
    ASSERT_EQ(sizes.size(), 1u);
    // The low word of a WM_SIZE lParam is the client width.
    EXPECT_EQ(LOWORD(sizes[0].lParam), h);
    EXPECT_TRUE(MessageLog::Get().Of(WM_SIZE, small).empty());
    for (HWND hwnd : {top, small}) {
        auto changes = MessageLog::Get().Of(WM_SETTINGCHANGE, hwnd);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].wParam, static_cast<WPARAM>(SETTINGCHANGE_RESET));
    }
    EXPECT_EQ(ReadPixel(h - 1, w - 1), kRed);
    jux::test::SaveScreenshot("painting_landscape.png");
    // Turns the screen back. RecordingClass selects the screen once per process and TearDown does
    // not undo a rotation, so later tests would otherwise run in landscape.
    jux::test::Rotate();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), w);
}

// A missing density is filled in according to the size: 640x480 gives 192 and 240x320 gives 96. An
// empty text, a lone width, and a size or density out of range are refused.
TEST(ScreenMode, ParsesSizeAndDensity) {
    struct Case {
        const char* text;
        bool ok;
        int width, height, dpi;
    } cases[] = {
        {"480x640@192", true, 480, 640, 192}, {"240x320@96", true, 240, 320, 96}, {"640x480", true, 640, 480, 192},
        {"240x320", true, 240, 320, 96},      {"", false, 0, 0, 0},               {"480", false, 0, 0, 0},
        {"10x10@96", false, 0, 0, 0},         {"480x640@5", false, 0, 0, 0},      {"99999x640", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        jux::display::ScreenMode mode;
        EXPECT_EQ(jux::display::ScreenMode::Parse(c.text, &mode), c.ok) << c.text;
        // The fields are compared just for accepted texts; a refused one promises nothing about
        // the mode.
        if (c.ok) {
            EXPECT_EQ(mode.width, c.width) << c.text;
            EXPECT_EQ(mode.height, c.height) << c.text;
            EXPECT_EQ(mode.dpi, c.dpi) << c.text;
        }
    }
}

TEST(SystemMetrics, ScaleWithTheScreenDensity) {
    jux::test::UseHeadlessScreen();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    // At 192 dpi the metrics are twice their 96 dpi values: 13 becomes 26 for the scroll bar and
    // 16 becomes 32 for the small icon.
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 26);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 64);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 32);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 192);
    ReleaseDC(nullptr, dc);
}
