#include "ViewTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CLayoutMessage.h"
#include "CLayoutMessageText.h"

using namespace ViewTest;

namespace {

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("JUX_URL_OPENER", "true", 1);
        m_parent = MakeParent(96);
        m_owner = std::make_unique<Owner>(m_parent);
        m_view = std::make_unique<CChatLogView>(nullptr, m_parent, m_owner.get(), true, &m_options);
        m_defaults = std::make_unique<CChatLogDefaults>();
        m_options = m_defaults->Get();
        ASSERT_TRUE(m_view->Create(RECT{0, 0, 300, 200}));
        Log() = Recorded{};
    }
    void TearDown() override
    {
        m_view.reset();
        DestroyWindow(m_parent);
        jux::test::RunUntilIdle();
    }
    // Puts the keyboard cursor at a document point with the view focused.
    void FocusAt(POINT point)
    {
        SetFocus(*m_view);
        jux::test::RunUntilIdle();
        HDC dc = GetDC(*m_view);
        POINT p;
        m_view->GetDocument()->HitTest(p, point, dc);
        ReleaseDC(*m_view, dc);
        Log() = Recorded{};
    }
    RECT Entry(int i) { return m_view->GetDocument()->GetEntry(i)->GetRect(); }

    HWND m_parent = nullptr;
    std::unique_ptr<CChatLogDefaults> m_defaults;
    ChatLogOptions m_options;
    std::unique_ptr<Owner> m_owner;
    std::unique_ptr<CChatLogView> m_view;
};

}  // namespace

// The key table: cursor moves stay in the log, the rest moves the focus.
TEST_F(ViewFixture, KeyTable)
{
    for (int i = 0; i < 3; ++i)
        m_view->AddItem(Message(0, u"Bob", u"some words in a message"));
    struct Case {
        UINT key;
        int leftRight, upDown;
        int focus;  // -1 the cursor moved, 1 previous control, 0 next control
    } cases[] = {
        {VK_RIGHT, 1, 1, -1}, {VK_RIGHT, 0, 1, 0},  {VK_LEFT, 1, 1, -1}, {VK_LEFT, 0, 1, 1},
        {VK_UP, 1, 1, -1},    {VK_UP, 1, 0, 1},     {VK_DOWN, 1, 1, -1}, {VK_DOWN, 1, 0, 0},
        {VK_PRIOR, 1, 0, -1}, {VK_NEXT, 1, 0, -1},  {VK_HOME, 1, 1, -1}, {VK_END, 1, 1, -1},
        {VK_TAB, 1, 1, 0},
    };
    for (const Case& c : cases) {
        m_options.caretLeftRight = c.leftRight;
        m_options.caretUpDown = c.upDown;
        const RECT middle = Entry(1);
        FocusAt(POINT{middle.left + 60, middle.bottom - 2});
        SendMessageW(*m_view, WM_KEYDOWN, c.key, 0);
        jux::test::RunUntilIdle();
        if (c.focus < 0) {
            EXPECT_TRUE(Log().focusMoves.empty()) << c.key;
            EXPECT_EQ(m_view->GetDocument()->GetCursorEntry() >= 0, true) << c.key;
        } else {
            ASSERT_EQ(Log().focusMoves.size(), 1u) << c.key;
            EXPECT_EQ(static_cast<int>(Log().focusMoves[0]), c.focus) << c.key;
        }
    }
    // Leaving the log's end moves the focus on.
    FocusAt(POINT{0, 100000});
    SendMessageW(*m_view, WM_KEYDOWN, VK_NEXT, 0);
    jux::test::RunUntilIdle();
    ASSERT_EQ(Log().focusMoves.size(), 1u);
    EXPECT_EQ(Log().focusMoves[0], 0u);
}

// Shift with a cursor key extends a selection from where the cursor was.
TEST_F(ViewFixture, ShiftExtendsSelection)
{
    m_options.showNames = 0;
    m_view->AddItem(Message(0, u"Bob", u"abcdef"));
    FocusAt(POINT{0, 0});
    SendMessageW(*m_view, WM_KEYDOWN, VK_HOME, 0);
    jux::test::KeyDown(VK_SHIFT);
    jux::test::RunUntilIdle();
    SendMessageW(*m_view, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(*m_view, WM_KEYDOWN, VK_RIGHT, 0);
    jux::test::KeyUp(VK_SHIFT);
    jux::test::RunUntilIdle();
    EXPECT_EQ(m_view->GetSelectedText(), u"ab");
    SendMessageW(*m_view, WM_KEYDOWN, VK_RIGHT, 0);  // without Shift: the selection goes
    EXPECT_FALSE(m_view->HasSelection());
}

// A drag selects across entries; a tap on a link opens it and starts no selection.
TEST_F(ViewFixture, DragSelects)
{
    m_options.showNames = 0;
    m_view->AddItem(Message(0, u"Bob", u"first message"));
    m_view->AddItem(Message(0, u"Bob", u"second one"));
    m_view->AddItem(Message(0, u"Bob", u"see www.example.org"));
    m_view->AddItem(Message(0, u"Bob", u"or https://secure.example/a"));
    const RECT a = Entry(0), b = Entry(1), link = Entry(2);
    const POINT from = OnScreen(*m_view, a.left + 1, a.bottom - 2);
    const POINT to = OnScreen(*m_view, b.right - 1, b.bottom - 2);
    jux::test::Drag(from.x, from.y, to.x, to.y);
    jux::test::RunUntilIdle();
    EXPECT_FALSE(m_view->IsSelecting());
    EXPECT_EQ(m_view->GetSelectedText(), u"  first message\r\n\r\n  second one");  // picture, then the body joiner

    // The opener writes the link it was given into a file.
    char folder[] = "/tmp/chatlog_opener_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string script = std::string(folder) + "/open.sh", out = std::string(folder) + "/opened";
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "#!/bin/sh\necho \"$1\" >> '%s'\n", out.c_str());
    fclose(f);
    chmod(script.c_str(), 0700);
    setenv("JUX_URL_OPENER", script.c_str(), 1);

    // "https://" is a link like "http://" and goes to the same opener.
    std::string opened;
    for (int entry : {2, 3}) {
        const auto* body = static_cast<CLayoutMessage*>(m_view->GetDocument()->GetEntry(entry))->GetBody();
        const RECT linkRun = body->GetLines()[0]->GetRuns()[1]->GetRect();
        const POINT tap = OnScreen(*m_view, linkRun.left + 5, linkRun.top + 3 - m_view->GetPosition());
        jux::test::Tap(tap.x, tap.y);
        jux::test::RunUntilIdle();
        EXPECT_FALSE(m_view->IsSelecting());
        EXPECT_FALSE(m_view->HasSelection());
        const size_t before = opened.size();
        for (int i = 0; i < 100 && opened.size() == before; ++i) {
            jux::test::RunFor(20);
            opened.clear();
            if (FILE* in = fopen(out.c_str(), "r")) {
                char line[256] = {};
                while (fgets(line, sizeof line, in))
                    opened += line;
                fclose(in);
            }
        }
    }
    EXPECT_EQ(opened, "http://www.example.org\nhttps://secure.example/a\n");
    unlink(out.c_str());
    unlink(script.c_str());
    rmdir(folder);
    setenv("JUX_URL_OPENER", "true", 1);
    (void)link;
}

// Dragging below the view scrolls a step every 200 ms until the stylus lifts.
TEST_F(ViewFixture, DragBelowAutoScrolls)
{
    for (int i = 0; i < 30; ++i)
        m_view->AddItem(Message(0, u"Bob", u"line of the log"));
    SetScrollPos(*m_view, SB_VERT, 0, TRUE);
    SendMessageW(*m_view, WM_VSCROLL, SB_TOP, 0);
    ASSERT_EQ(m_view->GetPosition(), 0);
    const POINT down = OnScreen(*m_view, 10, 20);
    const POINT below = OnScreen(*m_view, 10, 260);
    const POINT inside = OnScreen(*m_view, 60, 60);
    jux::test::StylusDown(down.x, down.y);
    jux::test::StylusMove(inside.x, inside.y);  // queued with the press: no tap-and-hold
    jux::test::RunUntilIdle();
    ASSERT_TRUE(m_view->IsSelecting());
    jux::test::StylusMove(below.x, below.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(m_view->GetAutoScroll(), 1);
    jux::test::RunFor(650);
    const int scrolled = m_view->GetPosition();
    EXPECT_GE(scrolled, 2 * 14);
    EXPECT_EQ(m_view->GetSelEnd().y, 60 + scrolled);
    jux::test::StylusUp(below.x, below.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(m_view->GetAutoScroll(), 0);
    jux::test::RunFor(450);
    EXPECT_EQ(m_view->GetPosition(), scrolled);
    EXPECT_FALSE(m_view->GetSelectedText().empty());
}

TEST_F(ViewFixture, QuoteCopyAndMenu)
{
    m_options.showNames = 0;
    m_view->AddItem(Message(0, u"Bob", u"a\nb"));
    EXPECT_EQ(CChatLogView::MakeQuote(u"a\r\nb"), u"> a\r\n> b");
    CMenuInfo menu;
    m_view->FillContextMenu(menu);
    EXPECT_EQ(menu.Count(), 3);

    const RECT e = Entry(0);
    const POINT from = OnScreen(*m_view, e.left + 20, e.top + 1);  // right of the picture, first line
    const POINT to = OnScreen(*m_view, e.right - 1, e.bottom - 2);
    jux::test::Drag(from.x, from.y, to.x, to.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(m_view->GetSelectedText(), u"a\r\nb");
    m_view->Quote();
    EXPECT_EQ(m_owner->inserted, u"> a\r\n> b");

    m_view->Copy();
    ASSERT_TRUE(OpenClipboard(*m_view));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(GlobalLock(data))), u"a\r\nb");
    GlobalUnlock(data);
    CloseClipboard();

    // Typed characters go to the owner page; Tab stays.
    SendMessageW(*m_view, WM_CHAR, u'x', 0);
    SendMessageW(*m_view, WM_CHAR, u'\t', 0);
    ASSERT_EQ(Log().chars.size(), 1u);
    EXPECT_EQ(Log().chars[0], static_cast<WPARAM>(u'x'));

    CChatLogView history(nullptr, m_parent, nullptr, true, &m_options);
    CMenuInfo historyMenu;
    history.FillContextMenu(historyMenu);
    EXPECT_EQ(historyMenu.Count(), 2);  // no "Quote"
}

// A new item scrolls to the end even when the user scrolled back.
TEST_F(ViewFixture, NewItemJumpsToTheEnd)
{
    for (int i = 0; i < 30; ++i)
        m_view->AddItem(Message(0, u"Bob", u"line"));
    const int end = m_view->GetPosition();
    EXPECT_GT(end, 0);
    SendMessageW(*m_view, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(m_view->GetPosition(), 0);
    m_view->AddItem(Message(0, u"Bob", u"new"));
    EXPECT_GT(m_view->GetPosition(), end);

    std::u16string all = m_view->GetText();
    EXPECT_EQ(all.substr(all.size() - 5), u": new");
    m_view->Clear();
    EXPECT_EQ(m_view->GetDocument()->GetCount(), 0);
    EXPECT_EQ(m_view->GetText(), u"");
}

namespace {

// Stored messages "m0", "m1" ... as a history would hand them back.
class FakeSource : public IChatLogSource {
public:
    explicit FakeSource(int count)
    {
        for (int i = 0; i < count; ++i)
            Add();
    }
    ChatMessageItem Add(const std::u16string& extra = u"")
    {
        const std::u16string text = u"m" + Number(static_cast<int>(stored.size())) + extra;
        stored.push_back(ViewTest::Message(0, u"Bob", text.c_str()));
        return stored.back();
    }
    void Load(int first, int count, std::vector<ChatMessageItem>& items) override
    {
        ++loads;
        for (int i = std::max(first, 0); i < first + count && i < static_cast<int>(stored.size()); ++i)
            items.push_back(stored[static_cast<size_t>(i)]);
    }
    static std::u16string Number(int n)
    {
        std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }

    std::vector<ChatMessageItem> stored;
    int loads = 0;
};

class WindowFixture : public ViewFixture {
protected:
    std::u16string EntryText(int i)
    {
        std::u16string text;
        m_view->GetDocument()->GetEntry(i)->AppendText(text);
        return text;
    }
    // Stored number of a message entry (" Bob: m12" is 12), -1 for others.
    int Number(int i)
    {
        const std::u16string text = EntryText(i);
        const size_t at = text.find(u": m");
        return at == std::u16string::npos ? -1 : std::stoi(std::string(text.begin() + at + 3, text.end()));
    }
    // Every message entry follows the one before it.
    void ExpectInOrder()
    {
        CLayoutDocument* doc = m_view->GetDocument();
        ASSERT_GT(doc->GetCount(), 0);
        EXPECT_EQ(Number(0), m_view->GetStoredFirst());
        for (int i = 1; i < doc->GetCount(); ++i) {
            EXPECT_EQ(Number(i), Number(i - 1) + 1) << i;
            EXPECT_EQ(doc->GetEntry(i)->GetRect().top, doc->GetEntry(i - 1)->GetRect().bottom + 3) << i;
        }
    }
    void Bounded()
    {
        EXPECT_LE(m_view->GetDocument()->GetCount(), CChatLogView::kWindowEntries + CChatLogView::kReloadStep);
    }
};

}  // namespace

// Scrolling to the top loads the stored messages before the window, a step at
// a time and in order, while the newest leave; coming back down brings them
// back, and a new item jumps to the end.
TEST_F(WindowFixture, ScrollingBackReloadsOlderMessagesInOrder)
{
    FakeSource source(1000);
    m_view->SetSource(&source, 1000);
    EXPECT_EQ(m_view->GetDocument()->GetCount(), CChatLogView::kWindowEntries);
    EXPECT_EQ(m_view->GetStoredFirst(), 1000 - CChatLogView::kWindowEntries);
    EXPECT_EQ(Number(m_view->GetDocument()->GetCount() - 1), 999);

    int steps = 0;
    while (m_view->GetStoredFirst() > 0 && steps++ < 20) {
        const int first = m_view->GetStoredFirst();
        // The entry at the top of the view stays there as older ones arrive above it.
        const int shown = Number(0);
        SendMessageW(*m_view, WM_VSCROLL, SB_TOP, 0);
        EXPECT_EQ(m_view->GetStoredFirst(), std::max(0, first - CChatLogView::kReloadStep));
        const int now = m_view->GetDocument()->FirstEntryBelow(m_view->GetPosition());
        EXPECT_EQ(Number(now), shown);
        Bounded();
        ExpectInOrder();
    }
    EXPECT_EQ(m_view->GetStoredFirst(), 0);
    EXPECT_EQ(Number(0), 0);
    EXPECT_LT(Number(m_view->GetDocument()->GetCount() - 1), 999);

    // Copy all still holds the whole log, in order.
    const std::u16string all = m_view->GetText();
    std::u16string expected;
    for (int i = 0; i < 1000; ++i)
        expected += (i ? u"\r\n\r\n Bob: m" : u" Bob: m") + FakeSource::Number(i);
    EXPECT_EQ(all.size(), expected.size());
    const size_t diff = std::mismatch(all.begin(), all.end(), expected.begin(), expected.end()).first - all.begin();
    EXPECT_EQ(diff, all.size()) << std::string(all.begin() + std::min(diff, all.size()), all.begin() + std::min(diff + 40, all.size()));

    SendMessageW(*m_view, WM_VSCROLL, SB_BOTTOM, 0);
    ExpectInOrder();
    Bounded();
    m_view->AddItem(source.Add());
    EXPECT_EQ(m_view->GetStoredTotal(), 1001);
    EXPECT_EQ(Number(m_view->GetDocument()->GetCount() - 1), 1000);
    ExpectInOrder();
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(*m_view, SB_VERT, &bar);
    EXPECT_EQ(bar.nPos, bar.nMax - static_cast<int>(bar.nPage) + 1);
}

// A log fed one message at a time, stored as it goes (a chat with history),
// keeps a bounded window and reaches every message again by scrolling up.
TEST_F(WindowFixture, FloodStaysBoundedAndReachable)
{
    FakeSource source(0);
    m_view->SetSource(&source, 0);
    m_view->AddItem(source.Add());
    for (int i = 1; i < 1200; ++i) {
        m_view->AddItem(source.Add());
        Bounded();
    }
    EXPECT_EQ(m_view->GetStoredTotal(), 1200);
    EXPECT_GT(m_view->GetStoredFirst(), 0);
    ExpectInOrder();
    EXPECT_EQ(Number(m_view->GetDocument()->GetCount() - 1), 1199);
    for (int steps = 0; m_view->GetStoredFirst() > 0 && steps < 20; ++steps)
        SendMessageW(*m_view, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Number(0), 0);
    ExpectInOrder();
    Bounded();
}

// Without a store the log keeps every entry itself: what left the window
// comes back when scrolled to, search finds it and copy all holds it, info
// lines and separators among the messages included.
TEST_F(WindowFixture, WithoutHistoryEveryEntryStaysReachable)
{
    const FindOptions options{0, 0};
    std::u16string expected;
    for (int i = 0; i < 1200; ++i) {
        const std::u16string text = u"m" + FakeSource::Number(i) + (i == 7 ? u" needle" : u"");
        m_view->AddItem(Message(0, u"Bob", text.c_str()));
        expected += (i ? u"\r\n\r\n Bob: " : u" Bob: ") + text;
        if (i == 10) {
            m_view->AddItem(ChatMessageItem{ChatMessageItem::Service, 0, -1, CJuxString(u"Info"), CJuxString(u"line"),
                                            CJuxString(u"")});
            m_view->AddItem(ChatMessageItem{ChatMessageItem::Separator, 0, 0, {}, {}, {}});
            expected += u"\r\n\r\n Infoline\r\n\r\n\r\n";
        }
        Bounded();
    }
    CLayoutDocument* doc = m_view->GetDocument();
    EXPECT_EQ(m_view->GetStoredTotal(), 1200);
    EXPECT_EQ(Number(doc->GetCount() - 1), 1199);
    EXPECT_EQ(m_view->GetText(), expected);

    for (int steps = 0; m_view->GetStoredFirst() > 0 && steps < 20; ++steps)
        SendMessageW(*m_view, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(m_view->GetStoredFirst(), 0);
    Bounded();
    std::vector<int> types;
    for (int i = 0; i < 14; ++i)
        types.push_back(doc->GetEntry(i)->GetType());
    EXPECT_EQ(types, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 9, 1, 2}));
    EXPECT_EQ(Number(0), 0);
    EXPECT_EQ(Number(13), 11);

    SendMessageW(*m_view, WM_VSCROLL, SB_BOTTOM, 0);
    for (int steps = 0; m_view->GetStoredFirst() < 1200 - CChatLogView::kWindowEntries && steps < 20; ++steps)
        SendMessageW(*m_view, WM_VSCROLL, SB_BOTTOM, 0);
    m_view->Find(u"needle", options);
    ASSERT_GE(doc->GetFindEntry(), 0);
    EXPECT_EQ(Number(doc->GetFindEntry()), 7);
    EXPECT_EQ(m_view->GetText(), expected);
}

// With a store, the info lines and separators that left the window come
// back between the same messages when the window returns to them.
TEST_F(WindowFixture, InfoLinesAndSeparatorsComeBackWithTheirMessages)
{
    FakeSource source(0);
    m_view->SetSource(&source, 0);
    for (int i = 0; i < 700; ++i) {
        m_view->AddItem(source.Add());
        if (i == 3)
            m_view->AddItem(ChatMessageItem{ChatMessageItem::Service, 0, -1, CJuxString(u"Not sent: "),
                                            CJuxString(u"offline"), CJuxString(u"")});
        if (i == 650)
            m_view->AddItem(ChatMessageItem{ChatMessageItem::Separator, 0, 0, {}, {}, {}});
    }
    EXPECT_EQ(m_view->GetStoredTotal(), 700);
    EXPECT_EQ(m_view->GetLog().Count(), 702);
    for (int steps = 0; m_view->GetStoredFirst() > 0 && steps < 20; ++steps)
        SendMessageW(*m_view, WM_VSCROLL, SB_TOP, 0);
    CLayoutDocument* doc = m_view->GetDocument();
    ASSERT_EQ(doc->GetEntry(4)->GetType(), 9);
    EXPECT_NE(EntryText(4).find(u"offline"), std::u16string::npos);
    EXPECT_EQ(Number(3), 3);
    EXPECT_EQ(Number(5), 4);
    const std::u16string all = m_view->GetText();
    EXPECT_NE(all.find(u"m3\r\n\r\n Not sent: offline\r\n\r\n\r\n Bob: m4"), std::u16string::npos);
    EXPECT_NE(all.find(u"m650\r\n\r\n\r\n\r\n Bob: m651"), std::u16string::npos);

    // Back down: the separator sits between the same two messages again.
    for (int steps = 0; m_view->GetStoredFirst() + doc->GetCount() < 702 && steps < 20; ++steps)
        SendMessageW(*m_view, WM_VSCROLL, SB_BOTTOM, 0);
    int separator = -1;
    for (int i = 0; i < doc->GetCount(); ++i)
        separator = doc->GetEntry(i)->GetType() == 1 ? i : separator;
    ASSERT_GT(separator, 0);
    EXPECT_EQ(Number(separator - 1), 650);
    EXPECT_EQ(Number(separator + 1), 651);
}

// Find goes through the messages outside the window: from the log's start,
// on to the next occurrence, and round to the first one again.
TEST_F(WindowFixture, FindReachesMessagesOutsideTheWindow)
{
    FakeSource source(0);
    for (int i = 0; i < 1000; ++i)
        source.Add(i == 5 || i == 620 || i == 990 ? u" needle" : u"");
    m_view->SetSource(&source, 1000);
    const FindOptions options{0, 0};
    CLayoutDocument* doc = m_view->GetDocument();
    auto found = [&] { return doc->GetFindEntry() >= 0 ? Number(doc->GetFindEntry()) : -1; };

    m_view->Find(u"needle", options);
    EXPECT_EQ(found(), 5);
    m_view->FindNext(u"needle", options);
    EXPECT_EQ(found(), 620);
    m_view->FindNext(u"needle", options);
    EXPECT_EQ(found(), 990);
    m_view->FindNext(u"needle", options);
    EXPECT_EQ(found(), 5);
    Bounded();
    ExpectInOrder();
    // The found entry is in view.
    const RECT r = doc->GetEntry(doc->GetFindEntry())->GetRect();
    EXPECT_GE(r.bottom, m_view->GetPosition());
    EXPECT_LE(r.top, m_view->GetPosition() + 200);

    m_view->Find(u"nowhere", options);
    EXPECT_EQ(doc->GetFindEntry(), -1);
}

// Moving the cursor up past the window's first entry loads the messages
// before it and goes on into them.
TEST_F(WindowFixture, CursorPastTheTopLoadsOlder)
{
    FakeSource source(1000);
    m_view->SetSource(&source, 1000);
    SendMessageW(*m_view, WM_VSCROLL, SB_TOP, 0);
    const int first = m_view->GetStoredFirst();
    ASSERT_GT(first, 0);
    FocusAt(POINT{Entry(0).left, Entry(0).top});
    SendMessageW(*m_view, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_TRUE(Log().focusMoves.empty());
    EXPECT_EQ(m_view->GetStoredFirst(), first - CChatLogView::kReloadStep);
    CLayoutDocument* doc = m_view->GetDocument();
    ASSERT_GE(doc->GetCursorEntry(), 0);
    EXPECT_EQ(Number(doc->GetCursorEntry()), first - 1);
    ExpectInOrder();
}
