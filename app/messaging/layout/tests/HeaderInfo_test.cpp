// Headers and info lines with the fixed measurer: name font 8 px (lines 14),
// time font 6 px (lines 12); icon 16, text from x0 = left + 5 + 16 = 21.
#include <gtest/gtest.h>

#include "CLayoutHeader.h"
#include "CLayoutInfo.h"
#include "CLayoutMessage.h"
#include "CLayoutMessageText.h"
#include "LayoutTestHost.h"

using namespace LayoutTest;

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

struct HeaderFixture : ::testing::Test {
    std::unique_ptr<CLayoutMessage> Message(const char16_t* name, const char16_t* time, const char16_t* text, int width)
    {
        auto m = std::make_unique<CLayoutMessage>(0, 22, reinterpret_cast<const WCHAR*>(name),
                                                  reinterpret_cast<const WCHAR*>(time),
                                                  reinterpret_cast<const WCHAR*>(text), false, &host, false);
        RECT rect{0, 0, width, 0};
        m->Layout(rect);
        return m;
    }
    static std::vector<RECT> Runs(const CLayoutLabel& label)
    {
        std::vector<RECT> rects;
        for (const auto& run : label.GetRuns())
            rects.push_back(run->GetRect());
        return rects;
    }

    FixedHost host;
};

}  // namespace

TEST_F(HeaderFixture, Placement)
{
    struct Case {
        int showNames, showTime;
        const char16_t* name;
        const char16_t* time;
        int width;
        std::vector<RECT> runs;
    } cases[] = {
        // name 21..45 centred on the icon, time after a 5-pixel gap, bottom-aligned
        {1, 1, u"Bob", u"12:00", 200, {{21, 1, 45, 15}, {50, 3, 80, 15}}},
        {0, 1, u"Bob", u"12:00", 200, {{21, 2, 51, 14}}},           // no gap without names
        {1, 1, u"", u"12:00", 200, {{26, 2, 56, 14}}},              // the gap stays for an empty name
        {1, 1, u"Bob", u"12:00", 55, {{21, 1, 45, 15}, {21, 15, 51, 27}}},  // time on its own line
        {1, 1, u"Bob", u"12:00", 70, {{21, 1, 45, 15}, {50, 3, 68, 15}, {21, 15, 33, 27}}},
        {1, 0, u"ab", u"", 26, {{21, 1, 29, 15}, {21, 15, 29, 29}}},  // one character a line at least
    };
    for (const Case& c : cases) {
        host.options.showNames = c.showNames;
        host.options.showTime = c.showTime;
        host.options.textOnNewLine = 1;
        auto m = Message(c.name, c.time, u"", c.width);
        EXPECT_EQ(Runs(*m->GetHeader()), c.runs) << c.width;
    }
}

// Beside the header: " :" after the texts, the body 5 pixels further on, or
// below the header when its first word does not fit.
TEST_F(HeaderFixture, BodyBesideHeader)
{
    host.options.textOnNewLine = 0;
    auto m = Message(u"Bob", u"12:00", u"hi", 200);
    CLayoutHeader* h = m->GetHeader();
    ASSERT_TRUE(h->HasColon());
    const RECT colon{80, 1, 96, 15};
    EXPECT_EQ(h->GetColonRect(), colon);
    EXPECT_EQ(h->GetTextEndX(), 96);
    EXPECT_EQ(h->GetRect().right, 96);
    EXPECT_EQ(m->GetBody()->GetFirstLineIndent(), 101);
    const RECT line = m->GetBody()->GetLines()[0]->GetRect();
    EXPECT_EQ(line.left, 101);
    EXPECT_EQ(line.top, 1);  // taller than the header's line: from its top
    EXPECT_EQ(m->GetRect().bottom, 17);

    auto below = Message(u"Bob", u"12:00", u"abcdefghij", 150);
    EXPECT_FALSE(below->GetBody()->IsBesideHeader());
    EXPECT_EQ(below->GetBody()->GetRect().top, 16);
    EXPECT_EQ(below->GetBody()->GetLines()[0]->GetRect().left, 0);

    auto wrapped = Message(u"Bob", u"12:00", u"ab cdefghij", 150);
    ASSERT_TRUE(wrapped->GetBody()->IsBesideHeader());
    EXPECT_EQ(wrapped->GetBody()->GetLines().size(), 2u);
    EXPECT_GE(wrapped->GetBody()->GetLines()[1]->GetRect().top, 16);
}

TEST_F(HeaderFixture, PictureAndColonSelection)
{
    host.options.textOnNewLine = 0;
    auto m = Message(u"Bob", u"12:00", u"hi", 200);
    CLayoutHeader* h = m->GetHeader();
    struct Case {
        POINT from, to;
        bool picture, colon;
    } cases[] = {
        {{4, 5}, {30, 8}, true, false},    // from the picture's left half to right of x0
        {{9, 5}, {30, 8}, false, false},   // from right of its middle
        {{4, 5}, {20, 8}, false, false},   // not reaching x0
        {{0, 0}, {95, 10}, true, false},   // the colon only partly
        {{0, 0}, {96, 10}, true, true},
        {{0, 0}, {0, 40}, true, true},
    };
    for (const Case& c : cases) {
        m->SetSelection(c.from, c.to, host.dc);
        EXPECT_EQ(h->IsPictureSelected(), c.picture) << c.from.x << " " << c.to.x;
        EXPECT_EQ(h->IsColonSelected(), c.colon) << c.from.x << " " << c.to.x;
    }
}

TEST_F(HeaderFixture, CopyForms)
{
    host.options.textOnNewLine = 0;
    auto m = Message(u"Bob", u"12:00", u"hello", 300);
    m->SetSelection(POINT{0, 0}, POINT{0, 100}, host.dc);
    EXPECT_EQ(Copy(*m), u" Bob12:00 : hello");
    std::u16string all;
    m->AppendText(all);
    EXPECT_EQ(all, u" Bob 12:00: hello");

    host.options.textOnNewLine = 1;
    host.options.showTime = 0;
    all.clear();
    m->AppendText(all);
    EXPECT_EQ(all, u" Bob\r\nhello");

    CLayoutInfo info(25, reinterpret_cast<const WCHAR*>(u"Alice"), reinterpret_cast<const WCHAR*>(u" is away"), &host);
    RECT r{0, 0, 300, 0};
    info.Layout(r);
    all.clear();
    info.AppendText(all);
    EXPECT_EQ(all, u" Alice is away\r\n");
    info.SetSelection(POINT{0, 0}, POINT{0, 100}, host.dc);
    std::u16string buffer = u"x";
    info.AppendSelectedText(buffer);
    EXPECT_EQ(buffer, u"x\r\n\r\n Alice is away");
}

// Name and time are one stream; a hidden time text is never searched.
TEST_F(HeaderFixture, Search)
{
    const FindOptions any{0, 0};
    auto m = Message(u"ab", u"cd", u"", 300);
    CLayoutHeader* h = m->GetHeader();
    EXPECT_EQ(h->Find(reinterpret_cast<const WCHAR*>(u"bc"), any, host.dc), 1);
    EXPECT_EQ(Copy(*h), u"bc");
    EXPECT_EQ(h->Find(reinterpret_cast<const WCHAR*>(u"bc"), any, host.dc), -1);

    host.options.showTime = 0;
    auto hidden = Message(u"Bob", u"Bobby", u"", 300);
    EXPECT_EQ(hidden->GetHeader()->Find(reinterpret_cast<const WCHAR*>(u"bob"), any, host.dc), 1);
    EXPECT_EQ(hidden->GetHeader()->Find(reinterpret_cast<const WCHAR*>(u"bob"), any, host.dc), -1);
    EXPECT_EQ(hidden->GetHeader()->Find(reinterpret_cast<const WCHAR*>(u"bby"), any, host.dc), -1);
}

// The keyboard cursor walks from the header into the body beside it and back.
TEST_F(HeaderFixture, CursorCrossesHeaderAndBody)
{
    host.options.textOnNewLine = 0;
    host.options.showTime = 0;
    auto m = Message(u"Bob", u"", u"hi", 200);  // name 21..45, " :" 45..61, body from 66
    POINT p;
    m->HitTest(p, POINT{40, 5}, host.dc);
    EXPECT_EQ(p.x, 37);
    struct Step {
        int move;
        int x;
    } steps[] = {
        {LayoutMove::Right, 45}, {LayoutMove::Right, 66}, {LayoutMove::Right, 76},
        {LayoutMove::Left, 66},  {LayoutMove::Left, 45},  {LayoutMove::Home, 21},
    };
    for (const Step& s : steps) {
        m->MoveCursor(p, s.move, host.dc);
        EXPECT_EQ(p.x, s.x) << s.move;
    }
    m->MoveCursor(p, LayoutMove::ItemStart, host.dc);
    EXPECT_EQ(p.x, -1);  // already at the start: out backwards
    m->HitTest(p, POINT{80, 5}, host.dc);
    m->MoveCursor(p, LayoutMove::NextItem, host.dc);
    EXPECT_EQ(p.y, -1);
}
