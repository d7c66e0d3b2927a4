/*
 * Gives the layout tests a host whose numbers can be worked out by hand: a visible window on a
 * headless screen, a small smiley set loaded from files written on the spot, and a measurer with
 * one advance per font. The constructor finishes the set before it makes the window and takes its
 * device context. DrawPicture notes the image number and fills a plain rectangle in place of the
 * picture.
 */
#include "LayoutTestHost.h"

#include "jux/TestScreen.h"

namespace LayoutTest {

namespace {

HWND MakeWindow()
{
    // A class name can be registered once per process, so the first host does it and later hosts
    // reuse the result.
    static bool registered = [] {
        jux::test::UseHeadlessScreen("480x640@96");
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"LayoutTestHost";
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, u"LayoutTestHost", u"Log", WS_VISIBLE, 0, 0, 480, 600, nullptr, nullptr, nullptr,
                           nullptr);
}

}  // namespace

FixedHost::FixedHost()
{
    g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 96;
    using AlertsTest::MakeGif;
    m_folder.Write("Smilies/Set/_define.ini", std::string(":-),:)\n;-)\n:D\n"));
    m_folder.WriteSmiley("Set", "a.gif", MakeGif(12, 12, {{0, 0, 12, 12, 1, 100}}));
    m_folder.WriteSmiley("Set", "b.gif", MakeGif(12, 12, {{0, 0, 12, 12, 2, 100}}));
    m_folder.WriteSmiley("Set", "c.gif", MakeGif(20, 30, {{0, 0, 20, 30, 3, 100}}));
    const CJuxString dir = m_folder.Dir();
    m_set = std::make_unique<CSmileySet>(u"Set", &dir);
    m_set->WaitLoaded();
    m_animation = std::make_unique<CAnimationManager>([this] { return m_set.get(); });
    m_window = MakeWindow();
    dc = GetDC(m_window);
    options.showNames = 1;
    options.showTime = 1;
    options.textOnNewLine = 1;
}

FixedHost::~FixedHost()
{
    ReleaseDC(m_window, dc);
    DestroyWindow(m_window);
    // The manager's callback reads m_set, so it goes while the set still exists.
    m_animation.reset();
}

int FixedHost::MeasureText(HDC, LayoutFont font, const WCHAR* text, int n, int* widths)
{
    widths[0] = 0;
    for (int i = 0; i < n; ++i) {
        // A surrogate pair in the text font gives widths 0, 10, 10.
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        widths[i + 1] = widths[i] + (low ? 0 : Advance(font));
    }
    return font == LayoutFont::Name ? 14 : font == LayoutFont::Time ? 12 : 16;
}

void FixedHost::DrawPicture(int image, HDC dc, const RECT& rect, BYTE alpha)
{
    pictures.push_back(image);
    HBRUSH brush = CreateSolidBrush(alpha == 255 ? RGB(0, 160, 0) : RGB(0, 80, 0));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace LayoutTest
