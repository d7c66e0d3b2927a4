// What a chat log paints, read back from the screen with the real font, at
// the density this test program was built for (96 or 192 dpi).
#include "ViewTestSupport.h"

#include "CLayoutMessage.h"
#include "CLayoutMessageText.h"
#include "ColorScheme.h"

using namespace ViewTest;

namespace {

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
uint32_t ScreenAt(POINT p) { return jux::test::ReadPixel(p.x, p.y) & 0xFFFFFF; }

class PixelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_parent = MakeParent(JUX_TEST_DPI);
        m_view = std::make_unique<CChatLogView>(nullptr, m_parent, nullptr, true);
        ASSERT_TRUE(m_view->Create(RECT{0, 0, 440, 600}));
    }
    void TearDown() override
    {
        m_view.reset();
        DestroyWindow(m_parent);
        jux::test::RunUntilIdle();
    }
    // Pixels of the colour on a row of the view, document coordinates.
    int CountRow(COLORREF colour, int y, int left, int right)
    {
        int n = 0;
        for (int x = left; x < right; ++x)
            n += ScreenAt(OnScreen(*m_view, x, y - m_view->GetPosition())) == Rgb(colour);
        return n;
    }
    const CLayoutMessageText* Body(int i)
    {
        return static_cast<CLayoutMessage*>(m_view->GetDocument()->GetEntry(i))->GetBody();
    }

    HWND m_parent = nullptr;
    std::unique_ptr<CChatLogView> m_view;
};

}  // namespace

TEST_F(PixelFixture, LinkSeparatorAndSelection)
{
    const int dpi = JUX_TEST_DPI;
    m_view->AddItem(Message(0, u"Bob", u"Hello www.example.org"));
    m_view->AddItem(ChatMessageItem{3, 0, 0, CJuxString(), CJuxString(), CJuxString()});
    m_view->AddItem(Message(1, u"I", u"plain text"));
    jux::test::RunUntilIdle();

    // Text lines follow the density: the 14-pixel text font.
    const auto& runs = Body(0)->GetLines()[0]->GetRuns();
    ASSERT_EQ(runs.size(), 2u);
    const RECT text = runs[0]->GetRect();
    const RECT link = runs[1]->GetRect();
    const int height = text.bottom - text.top;
    EXPECT_GE(height, 14 * dpi / 96);
    EXPECT_LE(height, 20 * dpi / 96);

    // The link is underlined in the scheme's link colour, one pixel at 96 dpi.
    const COLORREF linkColour = DefaultColorScheme.Get(SchemeColor::Link);
    const int line = (dpi + 48) / 96;
    EXPECT_GE(CountRow(linkColour, link.bottom - line, link.left, link.right), (link.right - link.left) * 9 / 10);
    EXPECT_EQ(CountRow(linkColour, text.bottom - line, text.left, text.right), 0);

    // A dashed rule in the separator colour, inset 10 pixels at 96 dpi.
    const RECT sep = m_view->GetDocument()->GetEntry(1)->GetRect();
    EXPECT_EQ(sep.left, 3 + (10 * dpi + 48) / 96);
    const int dashes = CountRow(DefaultColorScheme.Get(SchemeColor::HistorySeparator), sep.top, sep.left, sep.right);
    EXPECT_GT(dashes, (sep.right - sep.left) / 4);
    EXPECT_LT(dashes, sep.right - sep.left);

    // The plain text has ink in the message text colour; a selection fills
    // the selected part with the highlighting colour.
    const int width = text.right - text.left;
    int inked = 0;
    for (int y = text.top; y < text.bottom; ++y)
        inked += width - CountRow(RGB(255, 255, 255), y, text.left, text.right);
    EXPECT_GT(inked, width);

    const COLORREF highlight = DefaultColorScheme.Get(SchemeColor::Highlighting);
    EXPECT_EQ(CountRow(highlight, text.top + 1, text.left, text.right), 0);
    const POINT from = OnScreen(*m_view, text.left, text.top + 1 - m_view->GetPosition());
    const POINT to = OnScreen(*m_view, text.right - 1, text.bottom - 2 - m_view->GetPosition());
    jux::test::Drag(from.x, from.y, to.x, to.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(m_view->GetSelectedText(), u"Hello ");
    EXPECT_GE(CountRow(highlight, text.top + 1, text.left, text.right), (text.right - text.left) * 8 / 10);
}
