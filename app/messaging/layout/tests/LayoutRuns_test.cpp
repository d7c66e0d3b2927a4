// Runs with the fixed measurer: text advance 10, lines 16 high.
#include <gtest/gtest.h>

#include "CLayoutImage.h"
#include "CLayoutLinkRun.h"
#include "CLayoutTextRun.h"
#include "LayoutTestHost.h"

using namespace LayoutTest;

namespace {

struct RunFixture : ::testing::Test {
    // Cumulative widths of a text with the text font.
    std::vector<int> Widths(const std::u16string& text)
    {
        std::vector<int> w(text.size() + 1);
        host.MeasureText(host.dc, LayoutFont::Text, reinterpret_cast<const WCHAR*>(text.c_str()),
                         static_cast<int>(text.size()), w.data());
        return w;
    }
    CLayoutTextRun Run(const std::u16string& text, int left = 100, int top = 20)
    {
        widths = Widths(text);
        return CLayoutTextRun(RECT{left, top, left + widths.back(), top + 16}, reinterpret_cast<const WCHAR*>(text.c_str()),
                              0, static_cast<int>(text.size()), &host, widths.data());
    }

    FixedHost host;
    std::vector<int> widths;
};

std::u16string Selected(CLayoutTextRun& run)
{
    std::u16string s;
    run.AppendSelectedText(s);
    return s;
}

}  // namespace

// "abcde" at x 100..150, y 20..36: midpoints 105, 115, 125, 135, 145.
TEST_F(RunFixture, SelectionByMidpoints)
{
    const std::u16string text = u"abcde";
    CLayoutTextRun run = Run(text);
    struct Case {
        POINT from, to;
        const char16_t* selected;
        int left, right;
    } cases[] = {
        {{0, 0}, {125, 25}, u"ab", 100, 120},      // upper above, lower on the run: midpoint 125 is not < 125
        {{0, 0}, {126, 20}, u"abc", 100, 130},     // lower point on the run's top row
        {{0, 0}, {99, 30}, u"", -1, -1},           // lower point left of the run
        {{0, 0}, {0, 40}, u"abcde", 100, 150},     // both around
        {{112, 25}, {138, 25}, u"bcd", 110, 140},  // both on the run
        {{138, 25}, {112, 25}, u"bcd", 110, 140},  // the same dragged right to left
        {{115, 25}, {116, 25}, u"", -1, -1},       // no midpoint strictly between
        {{126, 25}, {0, 60}, u"de", 130, 150},     // upper on, lower below
        {{0, 0}, {200, 19}, u"", -1, -1},          // lower point above the run
        {{0, 36}, {200, 60}, u"", -1, -1},         // upper point at the run's bottom
    };
    for (const Case& c : cases) {
        run.SetSelection(c.from, c.to, host.dc);
        EXPECT_EQ(Selected(run), std::u16string(c.selected)) << c.from.x << "," << c.from.y << " " << c.to.x;
        EXPECT_EQ(run.GetSelLeft(), c.left) << c.from.x << "," << c.from.y << " " << c.to.x;
        EXPECT_EQ(run.GetSelRight(), c.right) << c.from.x << "," << c.from.y << " " << c.to.x;
    }
}

// A surrogate pair is one character for selection, the cursor and ranges.
TEST_F(RunFixture, SurrogatePairsStayWhole)
{
    const std::u16string text = u"a\U0001F600b";  // a, pair (10 px on its first unit), b
    CLayoutTextRun run = Run(text);
    ASSERT_EQ(widths, (std::vector<int>{0, 10, 20, 20, 30}));
    run.SetSelection(POINT{0, 0}, POINT{116, 25}, host.dc);  // pair midpoint 115
    EXPECT_EQ(Selected(run), u"a\U0001F600");
    run.SetSelection(POINT{0, 0}, POINT{115, 25}, host.dc);
    EXPECT_EQ(Selected(run), u"a");
    EXPECT_TRUE(run.SelectRange(2, 2, host.dc));  // the low unit alone
    EXPECT_EQ(Selected(run), u"\U0001F600");

    POINT p;
    run.HitTest(p, POINT{101, 25}, host.dc);
    EXPECT_EQ(run.GetCursor(), -1);
    run.MoveCursor(p, LayoutMove::Right, host.dc);
    EXPECT_EQ(p.x, 110);
    run.MoveCursor(p, LayoutMove::Right, host.dc);
    EXPECT_EQ(run.GetCursor(), 2);  // after both units
    EXPECT_EQ(p.x, 120);
    run.MoveCursor(p, LayoutMove::Left, host.dc);
    EXPECT_EQ(run.GetCursor(), 0);
    EXPECT_EQ(p.x, 110);
}

// A run ending in CR LF never puts the cursor after the break.
TEST_F(RunFixture, CursorStopsBeforeLineBreak)
{
    const std::u16string text = u"ab\r\n";
    widths = {0, 10, 20, 20, 20};
    CLayoutTextRun run(RECT{100, 20, 121, 36}, reinterpret_cast<const WCHAR*>(text.c_str()), 0, 4, &host, widths.data());
    POINT p;
    run.HitTest(p, POINT{300, 25}, host.dc);
    EXPECT_EQ(run.GetCursor(), 1);
    EXPECT_EQ(p.x, 120);
    run.MoveCursor(p, LayoutMove::Right, host.dc);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, -1);
    EXPECT_EQ(run.GetCursor(), -2);
    run.MoveCursor(p, LayoutMove::Current, host.dc);
    EXPECT_EQ(p.x, -1);
    // Left out of the start leaves backwards.
    run.HitTest(p, POINT{0, 25}, host.dc);
    run.MoveCursor(p, LayoutMove::Left, host.dc);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 20);
}

// A tap on any piece of a link opens the whole link; "w..." gets "http://".
TEST_F(RunFixture, LinkTapOpensWholeLink)
{
    const std::u16string text = u"see www.example.org now http://x.org/a";
    widths = Widths(text);
    const WCHAR* units = reinterpret_cast<const WCHAR*>(text.c_str());
    CLayoutLinkRun secondHalf(RECT{0, 40, 60, 56}, units, 10, 6, &host, widths.data(), 4, 15);
    CLayoutLinkRun plain(RECT{0, 60, 150, 76}, units, 24, 14, &host, widths.data(), 24, 14);
    EXPECT_FALSE(secondHalf.OnTap(POINT{61, 45}));
    EXPECT_TRUE(secondHalf.OnTap(POINT{30, 45}));
    EXPECT_TRUE(plain.OnTap(POINT{0, 65}));
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[0], u"http://www.example.org");
    EXPECT_EQ(host.opened[1], u"http://x.org/a");
}

// Pictures: selected from their midpoint on, never by half a code.
TEST_F(RunFixture, PictureSelection)
{
    const std::u16string text = u"x:-)y";
    CLayoutImage image(RECT{100, 20, 114, 33}, &host, reinterpret_cast<const WCHAR*>(text.c_str()), 1, 3, nullptr);
    struct Case {
        POINT from, to;
        bool selected;
    } cases[] = {
        {{0, 0}, {107, 25}, true},     // exactly at the midpoint
        {{0, 0}, {106, 25}, false},
        {{107, 25}, {150, 25}, true},  // both on the run, one at the midpoint
        {{108, 25}, {150, 25}, false},
        {{107, 25}, {0, 50}, true},    // upper on, lower below
        {{0, 0}, {0, 50}, true},
        {{0, 33}, {0, 50}, false},     // upper point at the bottom
    };
    for (const Case& c : cases) {
        image.SetSelection(c.from, c.to, host.dc);
        EXPECT_EQ(image.IsSelected(), c.selected) << c.from.x << "," << c.from.y << " " << c.to.x << "," << c.to.y;
    }
    image.SetSelection(POINT{0, 0}, POINT{0, 50}, host.dc);
    EXPECT_EQ(Copy(image), u":-)");
    EXPECT_FALSE(image.SelectRange(2, 5, host.dc));
    EXPECT_FALSE(image.IsSelected());
    EXPECT_TRUE(image.SelectRange(0, 3, host.dc));

    POINT p;
    image.HitTest(p, POINT{107, 25}, host.dc);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 33 - 14);  // bottom less the text font height
    image.MoveCursor(p, LayoutMove::Right, host.dc);
    EXPECT_EQ(p.x, 114);
    image.MoveCursor(p, LayoutMove::Right, host.dc);
    EXPECT_EQ(p.y, -1);
}
