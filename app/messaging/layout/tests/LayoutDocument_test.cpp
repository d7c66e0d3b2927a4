// The document over the fixed measurer: entries 3 pixels apart, "Smailes Num"
// keeping the newest smileys.
#include <gtest/gtest.h>

#include "CLayoutHeader.h"
#include "CLayoutLine.h"
#include "CLayoutMessage.h"
#include "CLayoutMessageText.h"
#include "LayoutTestHost.h"

using namespace LayoutTest;

namespace {

struct DocumentFixture : ::testing::Test {
    DocumentFixture()
    {
        RECT r{0, 0, 300, 0};
        doc.Layout(r);
    }
    void Add(int kind, const char16_t* text, int id = 0, const char16_t* name = u"Bob")
    {
        doc.AddItem(Item(kind, name, u"", text, id));
    }
    CLayoutMessageText* Body(int i) { return static_cast<CLayoutMessage*>(doc.GetEntry(i))->GetBody(); }
    static int Pictures(CLayoutMessageText* body) { return body->GetSmileyCount(); }

    FixedHost host;
    CLayoutDocument doc{&host, false};
};

const WCHAR* W(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

}  // namespace

TEST_F(DocumentFixture, EntriesStackThreePixelsApart)
{
    host.options.showTime = 0;
    Add(0, u"one");
    Add(2, u"");
    Add(3, u"");
    Add(1, u"two", 5);
    doc.AddItem(Item(7, u"x", u"", u"y"));  // unknown kind: nothing
    ASSERT_EQ(doc.GetCount(), 4);
    EXPECT_EQ(doc.GetEntry(0)->GetType(), 2);
    EXPECT_EQ(doc.GetEntry(1)->GetType(), 9);
    EXPECT_EQ(doc.GetEntry(2)->GetType(), 1);
    for (int i = 1; i < doc.GetCount(); ++i)
        EXPECT_EQ(doc.GetEntry(i)->GetRect().top, doc.GetEntry(i - 1)->GetRect().bottom + 3);
    EXPECT_EQ(doc.GetRect().bottom, doc.GetEntry(3)->GetRect().bottom);
    EXPECT_EQ(static_cast<CLayoutMessage*>(doc.GetEntry(0))->GetMessageId(), 0);
    EXPECT_EQ(static_cast<CLayoutMessage*>(doc.GetEntry(3))->GetMessageId(), 5);
    const RECT sep = doc.GetEntry(2)->GetRect();
    EXPECT_EQ(sep.left, 10);
    EXPECT_EQ(sep.right, 290);
    EXPECT_EQ(sep.bottom - sep.top, 1);

    // A relayout at another width keeps the order and the gaps.
    RECT r{3, 1, 100, 0};
    doc.Layout(r);
    EXPECT_EQ(doc.GetEntry(0)->GetRect().top, 1);
    EXPECT_EQ(r.bottom, doc.GetEntry(3)->GetRect().bottom);
}

// "Smailes Num" 10: three messages of six smileys show 0, 4 (the last four of
// the middle one) and 6.
TEST_F(DocumentFixture, SmileyBudgetKeepsTheNewest)
{
    host.options.maxSmileys = 10;
    for (int i = 0; i < 3; ++i)
        Add(0, u":) :) :) :) :) :)");
    EXPECT_EQ(Pictures(Body(0)), 0);
    EXPECT_EQ(Pictures(Body(1)), 4);
    EXPECT_EQ(Pictures(Body(2)), 6);
    EXPECT_EQ(Body(1)->GetTokens()[0].kind, LayoutToken::Text);
    EXPECT_EQ(Body(1)->GetText().substr(Body(1)->GetTokens()[0].first, Body(1)->GetTokens()[0].length), u":) :) ");
    // Re-laid out: every entry drawable, still 3 pixels apart.
    EXPECT_TRUE(Body(1)->IsLaidOut());
    EXPECT_EQ(doc.GetEntry(2)->GetRect().top, doc.GetEntry(1)->GetRect().bottom + 3);

    // More codes than the budget: the first ones in set order, the older lose all.
    Add(0, u";-) :) :) :) :) :) :) :) :) :) :) :)");
    EXPECT_EQ(Pictures(Body(3)), 10);
    EXPECT_EQ(Body(3)->GetTokens()[0].kind, LayoutToken::Text);  // ";-)" came later in set order
    EXPECT_EQ(Pictures(Body(2)) + Pictures(Body(1)) + Pictures(Body(0)), 0);

    doc.RemoveAllSmileys();
    EXPECT_EQ(Pictures(Body(3)), 0);
    EXPECT_EQ(doc.GetRect().bottom, doc.GetEntry(3)->GetRect().bottom);
}

namespace {

// Every rectangle of the laid-out log, entry by entry.
std::vector<RECT> Geometry(CLayoutDocument& doc)
{
    std::vector<RECT> all{doc.GetRect()};
    auto label = [&](CLayoutLabel* l) {
        all.push_back(l->GetRect());
        for (const auto& run : l->GetRuns())
            all.push_back(run->GetRect());
    };
    for (int i = 0; i < doc.GetCount(); ++i) {
        CLayoutBlock* entry = doc.GetEntry(i);
        all.push_back(entry->GetRect());
        if (entry->GetType() == 9)
            label(static_cast<CLayoutLabel*>(entry));
        if (entry->GetType() != 2)
            continue;
        auto* message = static_cast<CLayoutMessage*>(entry);
        label(message->GetHeader());
        all.push_back(message->GetHeader()->GetColonRect());
        all.push_back(message->GetBody()->GetRect());
        for (const auto& line : message->GetBody()->GetLines()) {
            all.push_back(line->GetRect());
            for (const auto& run : line->GetRuns())
                all.push_back(run->GetRect());
        }
    }
    return all;
}

}  // namespace

// An older message whose smiley turns into text gets shorter; the entries
// below it move up to exactly where a layout of the whole log puts them.
TEST_F(DocumentFixture, EntriesBelowAConvertedMessageMoveUpWithIt)
{
    host.options.maxSmileys = 3;
    Add(0, u"tall :D here");  // a 30-pixel picture
    Add(0, u"plain words that wrap over more than one line of the log here");
    Add(3, u"");
    Add(2, u"");
    Add(0, u"a :) b");
    const int before = doc.GetEntry(1)->GetRect().top;
    Add(0, u"c :) :)");
    EXPECT_EQ(Pictures(Body(0)), 0);
    EXPECT_EQ(Pictures(Body(4)), 1);
    EXPECT_LT(doc.GetEntry(1)->GetRect().top, before);
    const std::vector<RECT> moved = Geometry(doc);
    RECT r{0, 0, 300, 0};
    doc.Layout(r);
    const std::vector<RECT> laidOut = Geometry(doc);
    ASSERT_EQ(moved.size(), laidOut.size());
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(moved[i].top, laidOut[i].top) << i;
        EXPECT_EQ(moved[i].bottom, laidOut[i].bottom) << i;
        EXPECT_EQ(moved[i].left, laidOut[i].left) << i;
    }
}

TEST_F(DocumentFixture, HistoryLogHasNoSmileyWindows)
{
    CLayoutDocument history(&host, true);
    RECT r{0, 0, 300, 0};
    history.Layout(r);
    history.AddItem(Item(0, u"Bob", u"", u":) :D"));
    EXPECT_EQ(static_cast<CLayoutMessage*>(history.GetEntry(0))->GetBody()->GetSmileyCount(), 0);
    history.MoveImageWindows(10);
}

TEST_F(DocumentFixture, FindWrapsAround)
{
    Add(0, u"one");
    Add(3, u"");
    Add(0, u"two one");
    const FindOptions options{0, 0};
    const int first = doc.Find(W(u"one"), options, host.dc);
    EXPECT_EQ(doc.GetFindEntry(), 0);
    const int second = doc.Find(W(u"one"), options, host.dc);
    EXPECT_EQ(doc.GetFindEntry(), 2);
    EXPECT_GT(second, first);
    EXPECT_EQ(doc.Find(W(u"one"), options, host.dc), first);  // wrapped
    EXPECT_EQ(doc.GetFindEntry(), 0);
    std::u16string selected;
    doc.AppendSelectedText(selected);
    EXPECT_EQ(selected, u"one");

    EXPECT_EQ(doc.Find(W(u"zzz"), options, host.dc), -1);
    selected.clear();
    doc.AppendSelectedText(selected);
    EXPECT_EQ(selected, u"");
}

TEST_F(DocumentFixture, CopyAllAndSelection)
{
    host.options.textOnNewLine = 0;
    host.options.showTime = 0;
    Add(0, u"hi");
    Add(3, u"");
    Add(1, u"yo", 0, u"I");
    std::u16string all;
    doc.AppendText(all);
    EXPECT_EQ(all, u" Bob: hi\r\n\r\n\r\n\r\n I: yo");

    doc.SetSelection(POINT{0, 0}, POINT{0, 1000}, host.dc);
    std::u16string selected;
    doc.AppendSelectedText(selected);
    EXPECT_EQ(selected, u" Bob : hi\r\n\r\n I : yo");
    doc.SetSelection(POINT{5, 5}, POINT{5, 5}, host.dc);  // equal points clear
    selected.clear();
    doc.AppendSelectedText(selected);
    EXPECT_EQ(selected, u"");
}

TEST_F(DocumentFixture, AckMarksTheNewestWithTheId)
{
    Add(1, u"a", 7);
    Add(1, u"b", 7);
    doc.SetMessageAck(7, 24);
    EXPECT_EQ(static_cast<CLayoutMessage*>(doc.GetEntry(0))->GetHeader()->GetImage(), 22);
    EXPECT_EQ(static_cast<CLayoutMessage*>(doc.GetEntry(1))->GetHeader()->GetImage(), 24);
    doc.SetMessageAck(99, 25);
    EXPECT_EQ(static_cast<CLayoutMessage*>(doc.GetEntry(1))->GetHeader()->GetImage(), 24);
}

TEST_F(DocumentFixture, CursorLeavesAtBothEnds)
{
    Add(0, u"first");
    Add(0, u"second line");
    POINT p;
    doc.HitTest(p, POINT{300, 10000}, host.dc);
    EXPECT_EQ(doc.GetCursorEntry(), 1);
    doc.MoveCursor(p, LayoutMove::Down, host.dc);
    EXPECT_EQ(p.y, -1);
    EXPECT_EQ(doc.GetCursorEntry(), -1);

    doc.HitTest(p, POINT{300, 5}, host.dc);  // the end of the first name
    EXPECT_EQ(doc.GetCursorEntry(), 0);
    doc.MoveCursor(p, LayoutMove::ItemStart, host.dc);  // to the header's start
    EXPECT_EQ(p.x, 21);
    doc.MoveCursor(p, LayoutMove::ItemStart, host.dc);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(doc.GetCursorEntry(), -1);

    // Next entry, then back to the first one's start.
    doc.HitTest(p, POINT{0, 0}, host.dc);
    doc.MoveCursor(p, LayoutMove::NextItem, host.dc);
    EXPECT_EQ(doc.GetCursorEntry(), 1);
    EXPECT_EQ(p.y, doc.GetEntry(1)->GetRect().top + 1);

    CLayoutDocument empty(&host, false);
    empty.HitTest(p, POINT{0, 0}, host.dc);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    empty.MoveCursor(p, LayoutMove::Down, host.dc);
    EXPECT_EQ(p.y, -1);  // no entry to move to: out forwards
}

// Painting visits only the entries that meet the visible band.
TEST_F(DocumentFixture, DrawsOnlyTheVisibleEntries)
{
    for (int i = 0; i < 200; ++i)
        Add(0, u"line");
    const int height = doc.GetEntry(1)->GetRect().top - doc.GetEntry(0)->GetRect().top;
    host.pictures.clear();
    HDC dc = host.dc;
    doc.Draw(dc, 100 * height);
    EXPECT_LE(static_cast<int>(host.pictures.size()), host.viewHeight / height + 2);
    EXPECT_GE(static_cast<int>(host.pictures.size()), host.viewHeight / height);
    EXPECT_EQ(doc.FirstEntryBelow(100 * height), 100);
}

// Taps reach the entry at their height only; a selection, once cleared,
// comes back when set again; a search starts over after a reset.
TEST_F(DocumentFixture, TapsSelectionAndSearchAfterTheLogGrew)
{
    for (int i = 0; i < 50; ++i)
        Add(0, i == 20 ? u"http://twenty.example" : u"plain words");
    const RECT link = Body(20)->GetRect();
    EXPECT_TRUE(doc.OnTap(POINT{link.left + 2, link.top + 1}));
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], u"http://twenty.example");
    EXPECT_FALSE(doc.OnTap(POINT{link.left + 2, Body(21)->GetRect().top + 1}));
    EXPECT_FALSE(doc.OnTap(POINT{link.left + 2, link.bottom + 1}));  // the gap below
    EXPECT_EQ(host.opened.size(), 1u);

    HDC dc = host.dc;
    std::u16string selected;
    for (int round = 0; round < 2; ++round) {
        doc.SetSelection(POINT{0, doc.GetEntry(3)->GetRect().top}, POINT{300, doc.GetEntry(5)->GetRect().bottom}, dc);
        selected.clear();
        doc.AppendSelectedText(selected);
        EXPECT_NE(selected.find(u"plain words"), std::u16string::npos) << round;
        doc.ClearSelection();
        doc.ClearSelection();
        selected.clear();
        doc.AppendSelectedText(selected);
        EXPECT_EQ(selected, u"") << round;
    }

    const int first = doc.Find(W(u"twenty"), FindOptions{0, 0}, dc);
    EXPECT_GE(first, 0);
    EXPECT_EQ(doc.GetFindEntry(), 20);
    doc.ResetFind();
    doc.ResetFind();
    EXPECT_EQ(doc.Find(W(u"twenty"), FindOptions{0, 0}, dc), first);
}

// Messages away from the view keep only their texts and rectangles; drawing,
// a selection, a search or the cursor lays them out again where they were.
TEST_F(DocumentFixture, FarMessagesAreCompactedAndComeBackInPlace)
{
    for (int i = 0; i < 200; ++i)
        Add(i % 2, i == 20 ? u"the word needle here, long enough to wrap onto a second line of the entry" : u"plain");
    auto message = [&](int i) { return static_cast<CLayoutMessage*>(doc.GetEntry(i)); };
    std::vector<RECT> rects;
    for (int i = 0; i < doc.GetCount(); ++i)
        rects.push_back(doc.GetEntry(i)->GetRect());
    doc.MoveImageWindows(doc.GetRect().bottom - host.viewHeight);  // the view at the end
    RECT again{0, 0, 300, 0};
    doc.Layout(again);
    int compact = 0;
    for (int i = 0; i < doc.GetCount(); ++i)
        compact += message(i)->IsCompact() ? 1 : 0;
    EXPECT_GT(compact, 150);
    EXPECT_FALSE(message(199)->IsCompact());
    ASSERT_TRUE(message(20)->IsCompact());
    EXPECT_EQ(message(20)->GetLaidOutBody(), nullptr);

    // A search lays the found one out, with the same lines as before.
    HDC dc = host.dc;
    const int top = doc.Find(W(u"needle"), FindOptions{0, 0}, dc);
    EXPECT_EQ(doc.GetFindEntry(), 20);
    EXPECT_FALSE(message(20)->IsCompact());
    EXPECT_GE(Body(20)->GetLines().size(), 2u);
    EXPECT_GE(top, rects[20].top);
    EXPECT_TRUE(message(19)->IsCompact());  // searched, nothing found: compact again
    for (int i = 0; i < doc.GetCount(); ++i) {
        EXPECT_EQ(doc.GetEntry(i)->GetRect().top, rects[i].top) << i;
        EXPECT_EQ(doc.GetEntry(i)->GetRect().bottom, rects[i].bottom) << i;
    }
    std::u16string selected;
    doc.AppendSelectedText(selected);
    EXPECT_EQ(selected, u"needle");

    // A selection over compacted entries lays them out and selects them.
    doc.ResetFind();
    doc.SetSelection(POINT{0, rects[5].top}, POINT{300, rects[7].bottom}, dc);
    selected.clear();
    doc.AppendSelectedText(selected);
    EXPECT_NE(selected.find(u"plain"), std::u16string::npos);
    EXPECT_FALSE(message(6)->IsCompact());

    // The cursor placed in a compacted entry lays it out.
    doc.ClearSelection();
    POINT at;
    doc.HitTest(at, POINT{rects[100].left + 2, rects[100].top + 2}, dc);
    EXPECT_EQ(doc.GetCursorEntry(), 100);
    EXPECT_FALSE(message(100)->IsCompact());
    EXPECT_NE(at.x, -1);
}
