/*
 * Drives the toolbar control through its window messages and checks the replies, the notifications
 * its parent receives and the pixels it draws. A test creates a toolbar under the fixture's parent
 * window, adds buttons built on the stack, then sends messages or taps and looks at what came
 * back. Notifications are read through NotesOf and commands through MessageLog, while onNotify
 * lets a test choose the parent's replies. A handler must be in place before RunUntilIdle lets the
 * painting happen.
 */
#include "ControlsTest.h"

namespace {

using ToolbarTest = ControlsTest;

// Size and position are zero because the CCS_BOTTOM style that the tests pass makes the toolbar
// place itself along its parent's lower edge. The 1 is the child id, which CreateWindowExW takes
// through its menu parameter.
HWND MakeToolbar(HWND parent, DWORD style) {
    HWND tb = CreateWindowExW(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
    // Tells the control how large the caller's TBBUTTON is. It must come before the first
    // TB_ADDBUTTONS, which steps through the array by that size.
    SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return tb;
}

// Fields not set here stay zero. I_IMAGENONE gives the button no picture, and a null text leaves
// it without a label.
TBBUTTON Button(int cmd, LPCWSTR text, BYTE style = TBSTYLE_BUTTON, DWORD_PTR data = 0) {
    TBBUTTON b{};
    b.iBitmap = I_IMAGENONE;
    b.idCommand = cmd;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = style;
    b.dwData = data;
    b.iString = reinterpret_cast<INT_PTR>(text);
    return b;
}

TEST_F(ToolbarTest, ButtonsAreAddedReadChangedAndDeleted) {
    HWND tb = MakeToolbar(parent, TBSTYLE_LIST | CCS_BOTTOM | CCS_NODIVIDER);
    TBBUTTON buttons[2] = {Button(500, u"Online", TBSTYLE_BUTTON, 0), Button(501, nullptr, TBSTYLE_BUTTON, 7)};
    ASSERT_TRUE(SendMessageW(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons)));
    EXPECT_EQ(SendMessageW(tb, TB_BUTTONCOUNT, 0, 0), 2);
    // The lookup turns a command id into a position: 501 was added second, so it is at 1, and an
    // unknown id gives -1.
    EXPECT_EQ(SendMessageW(tb, TB_COMMANDTOINDEX, 501, 0), 1);
    EXPECT_EQ(SendMessageW(tb, TB_COMMANDTOINDEX, 999, 0), -1);

    TBBUTTON got{};
    ASSERT_TRUE(SendMessageW(tb, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.idCommand, 501);
    EXPECT_EQ(got.dwData, 7u);

    // Text set by command; a long text is cut to the caller's buffer.
    TBBUTTONINFOW info{sizeof info, TBIF_TEXT};
    info.pszText = const_cast<LPWSTR>(u"Occupied");
    EXPECT_TRUE(SendMessageW(tb, TB_SETBUTTONINFO, 500, reinterpret_cast<LPARAM>(&info)));
    // Five characters hold four letters and the terminator, so "Occupied" comes back as "Occu".
    // TBIF_BYINDEX makes the wParam of the reads below a position, and a successful read returns
    // the button's index.
    WCHAR text[5] = {};
    TBBUTTONINFOW read{sizeof read, TBIF_TEXT | TBIF_COMMAND | TBIF_BYINDEX};
    read.pszText = text;
    read.cchText = 5;
    EXPECT_EQ(SendMessageW(tb, TB_GETBUTTONINFO, 0, reinterpret_cast<LPARAM>(&read)), 0);
    EXPECT_EQ(std::u16string(text), u"Occu");
    EXPECT_EQ(read.idCommand, 500);
    EXPECT_EQ(SendMessageW(tb, TB_GETBUTTONINFO, 777, reinterpret_cast<LPARAM>(&read)), -1);

    // The toolbar sits at the bottom of its parent, across its width.
    RECT pr, tr;
    GetClientRect(parent, &pr);
    GetWindowRect(tb, &tr);
    POINT tl{tr.left, tr.top};
    ScreenToClient(parent, &tl);
    EXPECT_EQ(tl.y + (tr.bottom - tr.top), pr.bottom);
    EXPECT_EQ(tr.right - tr.left, pr.right);

    // Deletion goes by position, not by command id. Removing position 0 moves 501 from 1 to 0,
    // while position 5 does not exist and leaves the count alone.
    EXPECT_TRUE(SendMessageW(tb, TB_DELETEBUTTON, 0, 0));
    EXPECT_FALSE(SendMessageW(tb, TB_DELETEBUTTON, 5, 0));
    EXPECT_EQ(SendMessageW(tb, TB_BUTTONCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(tb, TB_COMMANDTOINDEX, 501, 0), 0);
}

TEST_F(ToolbarTest, CustomDrawStagesAndPostPaintDrawing) {
    HWND tb = MakeToolbar(parent, TBSTYLE_LIST | CCS_BOTTOM | TBSTYLE_CUSTOMERASE);
    TBBUTTON buttons[2] = {Button(500, u"A"), Button(501, u"B")};
    SendMessageW(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    onNotify = [](NMHDR* hdr) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW) return 0;
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(hdr);
        // Each reply asks for the next stage: without CDRF_NOTIFYITEMDRAW no item stages arrive,
        // and without CDRF_NOTIFYPOSTPAINT an item gets no post-paint stage.
        switch (cd->dwDrawStage) {
            case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
            case CDDS_ITEMPREPAINT: return CDRF_NOTIFYPOSTPAINT;
            case CDDS_ITEMPOSTPAINT:
                if (cd->dwItemSpec == 501) {
                    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                    FillRect(cd->hdc, &cd->rc, red);
                    DeleteObject(red);
                }
                return 0;
            default: return 0;
        }
    };
    InvalidateRect(tb, nullptr, TRUE);
    jux::test::RunUntilIdle();
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    for (const Note& n : NotesOf(NM_CUSTOMDRAW)) stages.emplace_back(n.stage, n.itemSpec);
    // One pass gives five notes: the toolbar's prepaint, then pre and post for 500, then pre and
    // post for 501. More may follow if the toolbar paints again.
    ASSERT_GE(stages.size(), 5u);
    EXPECT_EQ(stages[0].first, static_cast<DWORD>(CDDS_PREPAINT));
    EXPECT_EQ(stages[1], std::make_pair(static_cast<DWORD>(CDDS_ITEMPREPAINT), DWORD_PTR{500}));
    EXPECT_EQ(stages[2], std::make_pair(static_cast<DWORD>(CDDS_ITEMPOSTPAINT), DWORD_PTR{500}));
    EXPECT_EQ(stages[4], std::make_pair(static_cast<DWORD>(CDDS_ITEMPOSTPAINT), DWORD_PTR{501}));

    // TB_GETRECT takes a command id here and gives client coordinates, so the centre is converted
    // to the screen before its pixel is read.
    RECT r{};
    ASSERT_TRUE(SendMessageW(tb, TB_GETRECT, 501, reinterpret_cast<LPARAM>(&r)));
    POINT mid = ScreenOf(tb, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(IsReddish(jux::test::ReadPixel(mid.x, mid.y)));
    RECT a{};
    SendMessageW(tb, TB_GETRECT, 500, reinterpret_cast<LPARAM>(&a));
    POINT other = ScreenOf(tb, (a.left + a.right) / 2, (a.top + a.bottom) / 2);
    EXPECT_FALSE(IsReddish(jux::test::ReadPixel(other.x, other.y)));
}

TEST_F(ToolbarTest, TapSendsCommandUnlessDisabledAndDropDownNotifies) {
    HWND tb = MakeToolbar(parent, TBSTYLE_LIST | CCS_BOTTOM);
    TBBUTTON buttons[2] = {Button(500, u"Tap"), Button(600, u"Menu", TBSTYLE_DROPDOWN)};
    SendMessageW(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    jux::test::RunUntilIdle();
    RECT r{}, d{};
    SendMessageW(tb, TB_GETRECT, 500, reinterpret_cast<LPARAM>(&r));
    SendMessageW(tb, TB_GETRECT, 600, reinterpret_cast<LPARAM>(&d));

    TapAt(tb, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    auto commands = MessageLog::Get().Of(WM_COMMAND, parent);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 500);
    EXPECT_EQ(reinterpret_cast<HWND>(commands[0].lParam), tb);

    // Emptied so that the checks below see only what the later taps send.
    MessageLog::Get().Clear();
    EXPECT_TRUE(SendMessageW(tb, TB_ENABLEBUTTON, 500, FALSE));
    EXPECT_EQ(SendMessageW(tb, TB_ISBUTTONENABLED, 500, 0), 0);
    TapAt(tb, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(MessageLog::Get().Of(WM_COMMAND, parent).empty());

    TapAt(tb, (d.left + d.right) / 2, (d.top + d.bottom) / 2);
    auto drops = NotesOf(TBN_DROPDOWN);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_TRUE(MessageLog::Get().Of(WM_COMMAND, parent).empty());
}

TEST_F(ToolbarTest, StatusToolbarFromTheConstructorFitsItsTexts) {
    int s16 = GetSystemMetrics(SM_CXSMICON);
    // The last argument gives the TBBUTTON size, so no separate TB_BUTTONSTRUCTSIZE is needed.
    HWND tb = CreateToolbarEx(parent, 0x56003343, 1, 0, nullptr, 0, nullptr, 0, s16, s16, s16, s16, sizeof(TBBUTTON));
    ASSERT_TRUE(tb);
    TBBUTTON b[2] = {Button(500, nullptr), Button(501, nullptr)};
    // Replaces the I_IMAGENONE set by Button, so both buttons refer to picture 0.
    b[0].iBitmap = b[1].iBitmap = 0;
    SendMessageW(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(b));
    TBBUTTONINFOW info{sizeof info, TBIF_TEXT};
    info.pszText = const_cast<LPWSTR>(u"Not available");
    SendMessageW(tb, TB_SETBUTTONINFO, 500, reinterpret_cast<LPARAM>(&info));
    RECT text{}, plain{};
    SendMessageW(tb, TB_GETRECT, 500, reinterpret_cast<LPARAM>(&text));
    SendMessageW(tb, TB_GETRECT, 501, reinterpret_cast<LPARAM>(&plain));
    EXPECT_GT(text.right - text.left, 3 * s16);  // the text widens its button
    EXPECT_GE(plain.right - plain.left, s16);
    EXPECT_EQ(plain.left, text.right);
    RECT pr, tr;
    GetClientRect(parent, &pr);
    GetWindowRect(tb, &tr);
    POINT bottom{tr.left, tr.bottom};
    ScreenToClient(parent, &bottom);
    EXPECT_EQ(bottom.y, pr.bottom);
}

}  // namespace
