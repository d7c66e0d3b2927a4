/*
 * Drives the history viewer as a user would, on a headless screen: through its menu, soft keys,
 * find panel, scroll bar and the volume keys. A test first stores messages with Save, then calls
 * Run, which opens the viewer as a modal dialog and hands it a script holding the checks. The
 * messages have to be stored before Run because the viewer reads them from the history files. What
 * a test needs after the viewer has closed is copied to a variable outside the script.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <jux/TestScreen.h>

#include "CChatLogView.h"
#include "CHistoryDlg.h"
#include "CMenuInfo.h"
#include "CMsgWindowSettings.h"
#include "HIDPI.h"
#include "HistoryIds.h"
#include "HistoryTestSupport.h"
#include "ScriptedViewer.h"
#include "SoftKeyText.h"
#include "VolumeKeyHook.h"

using namespace HistoryTest;

namespace {

class HistoryViewer : public HistoryFixture {
protected:
    static void SetUpTestSuite()
    {
        jux::test::UseHeadlessScreen("480x640@192");
        // The scale must match the 192 dpi of the screen above, so one pixel at 96 dpi becomes two
        // here.
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 192;
    }
    void SetUp() override
    {
        // The base class comes first: Contact, the services and the folder do not exist before it
        // has run.
        HistoryFixture::SetUp();
        bob = Contact(1, group, "bob", "Bob");
        context.services = services.get();
        context.programDir = Text(dir);
    }
    void TearDown() override
    {
        // Waiting window messages are handled while the services still exist. The volume key
        // target is global, so it is cleared to keep one test's window from reaching the next.
        jux::test::RunUntilIdle();
        SetVolumeScrollTarget(nullptr);
        HistoryFixture::TearDown();
    }
    void Save(const std::vector<std::string>& texts)
    {
        // Kinds alternate starting with 0, and the times are one second apart so the messages have
        // a clear order.
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_EQ(store->SaveHistoryMessage(bob, static_cast<int>(i % 2), 1600000000 + i, Text(texts[i])),
                      HistoryOk);
    }
    // The viewer lives only for this call, so nothing in the script's view or document may be used
    // afterwards. A null page stands for opening from the contact list.
    void Run(const std::function<void(ScriptedViewer&)>& script, IChatLogOwner* page = nullptr)
    {
        ScriptedViewer viewer(nullptr, page, bob, context);
        viewer.script = script;
        EXPECT_EQ(viewer.DoModal(), IDCANCEL);
    }

    int bob = 0;
    HistoryViewerContext context;
};

}  // namespace

TEST_F(HistoryViewer, ShowsEveryMessageAndItsCountInTheMenu)
{
    Save({"first", "second", "third"});
    Run([&](ScriptedViewer& v) {
        EXPECT_EQ(v.GetTotal(), 3);
        EXPECT_EQ(v.MenuLabel(), "Total: 3");
        std::u16string text = v.GetView()->GetText();
        EXPECT_NE(text.find(u"first"), std::u16string::npos);
        EXPECT_NE(text.find(u"third"), std::u16string::npos);
        // Older messages stand above newer ones.
        EXPECT_LT(text.find(u"first"), text.find(u"third"));
        // Opened from the contact list: the log has no "Quote".
        CMenuInfo context;
        v.GetView()->FillContextMenu(context);
        EXPECT_EQ(context.Count(), 2);
        // The menu's commands come back through the tracked popup.
        v.menuAnswer = IDM_HISTORY_REFRESH;
        // The click opens the popup, which answers with the command set above. The total must stay
        // 3, since a refresh that added to the log instead of rebuilding it would give 6.
        v.Click(IDM_HISTORY_MENU);
        EXPECT_EQ(v.menusShown, 1);
        EXPECT_EQ(v.GetTotal(), 3);
    });
}

TEST_F(HistoryViewer, DeleteEmptiesAtOnceAndRefreshShowsNothing)
{
    Save({"gone"});
    std::string path = Path(bob);
    Run([&](ScriptedViewer& v) {
        v.RunCommand(IDM_HISTORY_DELETE);
        // The file and the count are checked before any refresh, so the delete command itself must
        // have cleared both.
        EXPECT_NE(::access(path.c_str(), F_OK), 0);
        EXPECT_EQ(v.GetTotal(), 0);
        // The refresh now finds no file to open; the viewer has to show that as zero messages.
        v.RunCommand(IDM_HISTORY_REFRESH);
        EXPECT_EQ(v.MenuLabel(), "Total: 0");
        EXPECT_EQ(v.GetView()->GetText().find(u"gone"), std::u16string::npos);
        EXPECT_TRUE(::IsWindow(v.GetHwnd()));  // the viewer stays open
    });
}

TEST_F(HistoryViewer, SaveAsWritesTheShownLogAsUtf8WithAByteOrderMark)
{
    // Cuts the four characters of ".jhx", which puts the text file beside the history file.
    std::string text = Path(bob).substr(0, Path(bob).size() - 4) + ".txt";
    Run([&](ScriptedViewer& v) { v.RunCommand(IDM_HISTORY_SAVE_AS); });  // no history yet
    Bytes empty = ReadBytes(text);
    EXPECT_EQ(empty, (Bytes{0xEF, 0xBB, 0xBF}));

    Save({"Привет", "hello"});
    // Kept outside the script because the view is gone once Run returns.
    std::u16string shown;
    Run([&](ScriptedViewer& v) {
        shown = v.GetView()->GetText();
        v.RunCommand(IDM_HISTORY_SAVE_AS);
    });
    Bytes saved = ReadBytes(text);
    ASSERT_GE(saved.size(), 3u);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 3), (Bytes{0xEF, 0xBB, 0xBF}));
    std::string utf8(saved.begin() + 3, saved.end());
    // Past the mark, the file must hold exactly the text the view gave, and the earlier file with
    // only the mark must have been replaced.
    EXPECT_EQ(utf8, Utf8(CJuxString(shown.c_str())));
    EXPECT_NE(utf8.find("Привет"), std::string::npos);
}

// A long history is held a window at a time: the newest messages laid out,
// the rest read again when scrolled to or found; the total, copy all and
// "Save as..." still cover every message.
TEST_F(HistoryViewer, LongHistoryIsPagedAndStillWhole)
{
    std::vector<std::string> texts;
    // The needle sits in the fourth message, far from the newest ones that the view opens with, so
    // finding it makes the view read older messages.
    for (int i = 0; i < 1200; ++i)
        texts.push_back("m" + std::to_string(i) + (i == 3 ? " needle" : ""));
    Save(texts);
    Run([&](ScriptedViewer& v) {
        EXPECT_EQ(v.GetTotal(), 1200);
        CChatLogView* view = v.GetView();
        CLayoutDocument* document = view->GetDocument();
        EXPECT_EQ(document->GetCount(), CChatLogView::kWindowEntries);
        // The stored window covers the last kWindowEntries messages, so its first index is the
        // total less that number.
        EXPECT_EQ(view->GetStoredFirst(), 1200 - CChatLogView::kWindowEntries);

        const std::u16string all = view->GetText();
        size_t at = 0;
        for (int i = 0; i < 1200; ++i) {
            // Each search starts at the previous match, which checks the order too. The leading ":
            // " ties the piece to the start of a message. The text is plain ASCII, so copying it
            // char by char to UTF-16 is correct.
            const std::string piece = ": m" + std::to_string(i) + (i == 3 ? " needle" : "");
            at = all.find(std::u16string(piece.begin(), piece.end()), at);
            ASSERT_NE(at, std::u16string::npos) << i;
        }
        std::string text = Path(bob).substr(0, Path(bob).size() - 4) + ".txt";
        v.RunCommand(IDM_HISTORY_SAVE_AS);
        Bytes saved = ReadBytes(text);
        ASSERT_GE(saved.size(), 3u);
        EXPECT_EQ(std::string(saved.begin() + 3, saved.end()), Utf8(CJuxString(all.c_str())));

        v.Click(IDM_HISTORY_FIND);
        v.SetFindText(u"needle");
        v.Click(IDC_HISTORY_FIND_GO);
        // Must stop here on -1, because the value is used as an index into the document next.
        ASSERT_GE(document->GetFindEntry(), 0);
        std::u16string entry;
        // The index counts within the loaded window, not the whole history, so the entry's text is
        // what identifies the message.
        document->GetEntry(document->GetFindEntry())->AppendText(entry);
        EXPECT_NE(entry.find(u"m3 needle"), std::u16string::npos);
        // After the jump the document may hold one reload step more than a window, but never the
        // whole history.
        EXPECT_LE(document->GetCount(), CChatLogView::kWindowEntries + CChatLogView::kReloadStep);
    });
}

TEST_F(HistoryViewer, FindPanelMovesTheLogAndFindsOneOccurrenceAfterAnother)
{
    Save({"apple pie", "plain", "apple juice", "one apple"});
    Run([&](ScriptedViewer& v) {
        HWND bar = v.GetMenuBar();
        EXPECT_EQ(SoftKeyText(bar, 0), u"Find >");
        EXPECT_EQ(SoftKeyText(bar, 1), u"Menu");
        EXPECT_EQ(v.ViewTop(), 0);
        v.Click(IDM_HISTORY_FIND);
        ASSERT_TRUE(v.IsFindVisible());
        EXPECT_EQ(SoftKeyText(bar, 0), u"Find <");
        RECT box{};
        GetWindowRect(GetDlgItem(v.GetHwnd(), IDC_HISTORY_MATCH_CASE), &box);
        // Turns the box from screen to dialog coordinates, treating the RECT as two points, so it
        // can be compared with the top of the log.
        MapWindowPoints(nullptr, v.GetHwnd(), reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(v.ViewTop(), box.bottom + 2);  // 1 pixel at 96 dpi
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(v.GetHwnd(), IDC_HISTORY_FIND_TEXT)));

        // "->" with the same text moves on; another text starts again.
        CLayoutDocument* document = v.GetView()->GetDocument();
        // Returns the match as it is written in the log, so searching for "APPLE" still gives
        // "apple".
        auto found = [&] {
            std::u16string text;
            document->AppendSelectedText(text);
            return text;
        };
        v.SetFindText(u"apple");
        v.Click(IDC_HISTORY_FIND_GO);
        EXPECT_EQ(found(), u"apple");
        EXPECT_EQ(document->GetFindEntry(), 0);
        v.Click(IDC_HISTORY_FIND_GO);
        EXPECT_EQ(found(), u"apple");
        // Entry 1, "plain", has no match, so the search goes from entry 0 to entry 2.
        EXPECT_EQ(document->GetFindEntry(), 2);
        // Only the case differs and the same words match, yet it counts as another text, so the
        // search starts again at entry 0.
        v.SetFindText(u"APPLE");
        v.Click(IDC_HISTORY_FIND_GO);
        EXPECT_EQ(found(), u"apple");
        EXPECT_EQ(document->GetFindEntry(), 0);
        // Match case and whole word come from the two boxes.
        CheckDlgButton(v.GetHwnd(), IDC_HISTORY_MATCH_CASE, BST_CHECKED);
        v.Click(IDC_HISTORY_FIND_GO);
        // With match case on, "APPLE" is nowhere in the log, and -1 stands for no match.
        EXPECT_EQ(document->GetFindEntry(), -1);
        CheckDlgButton(v.GetHwnd(), IDC_HISTORY_MATCH_CASE, BST_UNCHECKED);
        CheckDlgButton(v.GetHwnd(), IDC_HISTORY_WHOLE_WORD, BST_CHECKED);
        // "pi" is only the start of "pie", so it cannot match as a whole word.
        v.SetFindText(u"pi");
        v.Click(IDC_HISTORY_FIND_GO);
        EXPECT_EQ(document->GetFindEntry(), -1);
        v.SetFindText(u"");
        v.Click(IDC_HISTORY_FIND_GO);  // nothing to find: nothing happens
        EXPECT_EQ(document->GetFindEntry(), -1);

        // A second click closes the panel and gives its space back to the log.
        v.Click(IDM_HISTORY_FIND);
        EXPECT_EQ(v.ViewTop(), 0);
        EXPECT_EQ(SoftKeyText(bar, 0), u"Find >");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(v.GetHwnd(), IDC_HISTORY_FIND_TEXT)));
    });
}

// The log ends where the soft-key bar begins: its last message and its bar's
// down arrow are in sight; the arrow and the mouse wheel scroll it.
TEST_F(HistoryViewer, LogEndsAboveTheSoftKeysAndScrollsByArrowAndWheel)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i)
        texts.push_back("message " + std::to_string(i));
    Save(texts);
    Run([&](ScriptedViewer& v) {
        CChatLogView* log = v.GetView();
        RECT view{}, keys{};
        GetWindowRect(*log, &view);
        GetWindowRect(v.GetMenuBar(), &keys);
        EXPECT_EQ(view.bottom, keys.top);
        const int end = log->GetPosition();
        // A position above 0 also proves that 60 messages are more than the screen holds;
        // otherwise there would be nothing to scroll.
        ASSERT_GT(end, 0);  // the log opens at its end

        const POINT middle{(view.left + view.right) / 2, (view.top + view.bottom) / 2};
        jux::test::Wheel(middle.x, middle.y, 2);
        jux::test::RunUntilIdle();
        const int up = log->GetPosition();
        EXPECT_LT(up, end);
        const int arrow = GetSystemMetrics(SM_CXVSCROLL);
        // Half a bar's width in from the right and bottom edges is the middle of the down arrow,
        // taking the arrow to be as high as the bar is wide.
        jux::test::Tap(view.right - 1 - arrow / 2, view.bottom - 1 - arrow / 2);
        jux::test::RunUntilIdle();
        EXPECT_GT(log->GetPosition(), up);
        // Far more steps than were scrolled up; the log must stop at its end and not run past it.
        jux::test::Wheel(middle.x, middle.y, -10);
        jux::test::RunUntilIdle();
        EXPECT_EQ(log->GetPosition(), end);
    });
}

// While the viewer is open the volume keys scroll its log; afterwards they
// go back to the window that had them.
TEST_F(HistoryViewer, TakesTheVolumeKeysWhileOpen)
{
    // Stands in for the window that had the volume keys before the viewer opened.
    HWND chat = CreateWindowExW(0, u"STATIC", u"chat", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CMsgWindowSettings settings(nullptr, nullptr);
    // The context keeps a plain pointer, so the settings must outlive both runs below.
    context.settings = &settings;
    SetVolumeScrollTarget(chat);
    Run([&](ScriptedViewer& v) { EXPECT_EQ(GetVolumeScrollTarget(), v.GetHwnd()); });
    EXPECT_EQ(GetVolumeScrollTarget(), chat);

    // With the setting off the viewer must leave the target alone, even while it is open.
    settings.control.volumeForScroll = 0;
    Run([&](ScriptedViewer&) { EXPECT_EQ(GetVolumeScrollTarget(), chat); });
    DestroyWindow(chat);
}
