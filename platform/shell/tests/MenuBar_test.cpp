/*
 * Drives the soft-key menu bar and the shell dialog helpers through their public calls and
 * messages, with taps and key presses as the input. Each test makes an owner window, usually
 * attaches a bar built from a menu or bar resource, lets the loop go idle, and reads the
 * WM_COMMAND messages logged for the owner. Popups are answered by a timer callback that shares
 * the popup's rectangle with the test through a static. Clearing the log or that rectangle between
 * steps keeps an earlier step from satisfying a later check.
 */
#include "ControlsTest.h"
#include "aygshell.h"
#include "jux/Surface.h"
#include "jux/TaskBar.h"

namespace {

class MenuBarTest : public ControlsTest {
protected:
    // Returns null when the shell refuses the request, which is what the refusal tests look for.
    // On success the loop has already run until idle, so the bar can be measured and tapped at
    // once.
    HWND Bar(HWND owner, UINT id, DWORD flags) {
        SHMENUBARINFO mbi{sizeof mbi, owner, flags, id, GetModuleHandleW(nullptr)};
        if (!SHCreateMenuBar(&mbi)) return nullptr;
        jux::test::RunUntilIdle();
        return mbi.hwndMB;
    }
    // TBIF_BYINDEX makes the message take a position instead of a command id. A negative reply
    // means there is no such button and becomes -1, so index 2 on a two-key bar gives -1.
    static int CommandAt(HWND bar, int index) {
        TBBUTTONINFO info{sizeof info, TBIF_COMMAND | TBIF_BYINDEX};
        return SendMessageW(bar, TB_GETBUTTONINFO, index, reinterpret_cast<LPARAM>(&info)) >= 0 ? info.idCommand
                                                                                               : -1;
    }
    // Without TBIF_BYINDEX the button is looked up by its command id. The buffer starts zeroed, so
    // a lookup that writes nothing yields an empty string.
    static std::u16string TextOf(HWND bar, int command) {
        WCHAR text[64] = {};
        TBBUTTONINFO info{sizeof info, TBIF_TEXT};
        info.pszText = text;
        info.cchText = 64;
        SendMessageW(bar, TB_GETBUTTONINFO, command, reinterpret_cast<LPARAM>(&info));
        return text;
    }
    // Keeps the order of arrival and only the low word of wParam, the command id, so a
    // notification code in the high word does not affect the comparison.
    std::vector<WPARAM> Commands(HWND owner) {
        std::vector<WPARAM> out;
        for (const Seen& s : MessageLog::Get().Of(WM_COMMAND, owner)) out.push_back(LOWORD(s.wParam));
        return out;
    }

    // Watches for the popup menu that a soft key opens, then taps its first item.
    inline static RECT s_popup{};
    // Fires repeatedly until a visible window of the system menu class #32768 exists. The timer is
    // killed before the tap, so one popup gets one tap.
    static void CALLBACK PickFirst(HWND, UINT, UINT_PTR id, DWORD) {
        for (const auto& w : jux::test::ListWindows()) {
            if (w.className == u"#32768" && w.visible) {
                KillTimer(nullptr, id);
                s_popup = w.rect;
                // Half a menu row below the popup's top edge lands inside the first item: with a
                // row of 40 pixels the tap goes 20 pixels down.
                int itemH = GetSystemMetrics(SM_CYMENU) / 2;
                jux::test::Tap((w.rect.left + w.rect.right) / 2, w.rect.top + itemH);
                return;
            }
        }
    }
};

TEST_F(MenuBarTest, PlainMenuItemsBecomeSoftKeysPressedByTapAndKeys) {
    HWND owner = Top(u"Owner");
    HWND bar = Bar(owner, 110, SHCMBF_HMENU);
    ASSERT_TRUE(bar);
    RECT br;
    GetWindowRect(bar, &br);
    EXPECT_EQ(br.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(br.right - br.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
    EXPECT_EQ(CommandAt(bar, 0), 32783);
    EXPECT_EQ(CommandAt(bar, 1), 32782);
    EXPECT_EQ(CommandAt(bar, 2), -1);
    EXPECT_EQ(TextOf(bar, 32783), u"Funk");

    TBBUTTONINFO set{sizeof set, TBIF_TEXT};
    set.pszText = const_cast<LPWSTR>(u"Minimize");
    EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFO, 32783, reinterpret_cast<LPARAM>(&set)));
    EXPECT_EQ(TextOf(bar, 32783), u"Minimize");

    // Ten pixels in from the left edge hits key 0; VK_F2 below presses key 1. The expected order,
    // 32783 then 32782, also shows that the new text left the first key's command unchanged.
    jux::test::Tap(br.left + 10, (br.top + br.bottom) / 2);
    jux::test::RunUntilIdle();
    jux::test::PressKey(VK_F2);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Commands(owner), (std::vector<WPARAM>{32783, 32782}));

    // A disabled key does nothing, by key or by tap.
    MessageLog::Get().Clear();
    SendMessageW(bar, TB_ENABLEBUTTON, 32783, FALSE);
    jux::test::PressKey(VK_F1);
    jux::test::Tap(br.left + 10, (br.top + br.bottom) / 2);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(Commands(owner).empty());
    EXPECT_TRUE(MessageLog::Get().Of(WM_KEYDOWN, owner).empty());  // the soft keys never reach the window
}

// A turned screen: the bar and its two keys span the new width.
TEST_F(MenuBarTest, KeysShareTheWidthAfterTheScreenTurns) {
    HWND owner = Top(u"Owner");
    HWND bar = Bar(owner, 110, SHCMBF_HMENU);
    ASSERT_TRUE(bar);
    jux::test::Rotate();
    jux::test::RunUntilIdle();
    // Read after the turn, since the metric changes with the screen.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    RECT br;
    GetWindowRect(bar, &br);
    EXPECT_EQ(br.right - br.left, width);
    EXPECT_EQ(br.bottom, GetSystemMetrics(SM_CYSCREEN));
    RECT second{};
    ASSERT_TRUE(SendMessageW(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    // Leaves one pixel for halving an odd width: 641 / 2 is 320, and two such keys end at 640.
    EXPECT_GE(second.right, width - 1);
    MessageLog::Get().Clear();
    jux::test::Tap(br.right - 10, (br.top + br.bottom) / 2);  // the right key at the far right
    jux::test::RunUntilIdle();
    EXPECT_EQ(Commands(owner), (std::vector<WPARAM>{32782}));
    // The second turn checks that the bar follows again, against a freshly read width.
    jux::test::Rotate();
    jux::test::RunUntilIdle();
    GetWindowRect(bar, &br);
    EXPECT_EQ(br.right - br.left, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(MenuBarTest, BarResourceKeysOpenTheirMenusUpward) {
    HWND owner = Top(u"Owner");
    // With no SHCMBF_HMENU flag the id names a bar resource, whose keys own submenus, rather than
    // a plain menu.
    HWND bar = Bar(owner, 103, 0);
    ASSERT_TRUE(bar);
    EXPECT_EQ(TextOf(bar, 32779), u"Left");
    EXPECT_EQ(TextOf(bar, 32778), u"Right");
    auto menu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0));
    ASSERT_TRUE(menu);
    // The submenu is asked for by the key's command id and must be the same handle as the one at
    // that position in the bar's whole menu.
    EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 32779)), GetSubMenu(menu, 0));
    EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 32778)), GetSubMenu(menu, 1));
    RECT br;
    GetWindowRect(bar, &br);

    // Cleared so that a popup that never opens fails the check on its bottom edge, which would
    // then be 0 instead of the bar's top. The timer is set before the key press so that it is
    // already running when the popup appears.
    s_popup = RECT{};
    SetTimer(nullptr, 0, 50, PickFirst);
    jux::test::PressKey(VK_F1);
    jux::test::RunUntilIdle();
    // Idle may come before the 50 ms timer is due, so this leaves time for the pick and its
    // command.
    jux::test::RunFor(100);
    EXPECT_EQ(s_popup.bottom, br.top);  // above the bar
    EXPECT_EQ(s_popup.left, br.left);   // from the left key's end
    EXPECT_EQ(Commands(owner), (std::vector<WPARAM>{101}));

    MessageLog::Get().Clear();
    s_popup = RECT{};
    SetTimer(nullptr, 0, 50, PickFirst);
    jux::test::Tap(br.right - 10, (br.top + br.bottom) / 2);
    jux::test::RunUntilIdle();
    jux::test::RunFor(100);
    EXPECT_EQ(s_popup.bottom, br.top);
    EXPECT_EQ(s_popup.right, br.right);  // the right key's menu hangs from the right end
    EXPECT_EQ(Commands(owner), (std::vector<WPARAM>{201}));
}

TEST_F(MenuBarTest, BadRequestsAreRefused) {
    HWND owner = Top(u"Owner");
    EXPECT_FALSE(Bar(owner, 104, 0));          // claims more buttons than it holds
    EXPECT_FALSE(Bar(owner, 999, 0));          // no such resource
    EXPECT_FALSE(Bar(owner, 999, SHCMBF_HMENU));
    EXPECT_FALSE(Bar(nullptr, 110, SHCMBF_HMENU));
    // An empty bar needs no resource: id 0 is accepted with this flag and the bar holds no
    // buttons.
    HWND empty = Bar(owner, 0, SHCMBF_EMPTYBAR);
    ASSERT_TRUE(empty);
    EXPECT_EQ(SendMessageW(empty, TB_BUTTONCOUNT, 0, 0), 0);
    jux::test::PressKey(VK_F1);  // nothing to press
    jux::test::RunUntilIdle();
    EXPECT_TRUE(MessageLog::Get().Of(WM_COMMAND, owner).empty());
    DestroyWindow(owner);  // the bar goes with its window
    EXPECT_FALSE(IsWindow(empty));
}

TEST_F(MenuBarTest, ShellDialogFillsTheScreenAndKeepsFocusAcrossActivation) {
    HWND dlg = Top(u"Dialog");
    HWND edit = Child(dlg, 5, 5, 50, 20, 7);
    SHINITDLGINFO shidi{SHIDIM_FLAGS, dlg, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    ASSERT_TRUE(SHInitDialog(&shidi));
    RECT work, r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dlg, &r);
    EXPECT_TRUE(EqualRect(&work, &r));
    EXPECT_TRUE(GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN);
    EXPECT_FALSE(SipIsUp());
    // The title bar's OK button, in the clock's place, sends IDOK to the dialog.
    jux::test::RunUntilIdle();
    int dpi = jux::GetScreenDpi();
    // Aims 20 pixels, at 96 dpi, in from the right edge; at 192 dpi (20 * 192 + 48) / 96 gives 40.
    // The work area starts below the title bar, so half of work.top is the bar's middle.
    jux::test::Tap(GetSystemMetrics(SM_CXSCREEN) - (20 * dpi + 48) / 96, work.top / 2);
    jux::test::RunUntilIdle();
    auto ok = MessageLog::Get().Of(WM_COMMAND, dlg);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(LOWORD(ok[0].wParam), IDOK);
    SHDoneButton(dlg, SHDB_HIDE);
    MessageLog::Get().Clear();
    // The same spot as before, so the missing command can only come from hiding the button.
    jux::test::Tap(GetSystemMetrics(SM_CXSCREEN) - (20 * dpi + 48) / 96, work.top / 2);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(MessageLog::Get().Of(WM_COMMAND, dlg).empty());
    SHDoneButton(dlg, SHDB_SHOW);

    // One record serves both activation calls: losing activation stores the focused child in it,
    // and gaining activation reads it back.
    SHACTIVATEINFO sai{sizeof sai};
    SetFocus(edit);
    SHHandleWMActivate(dlg, MAKEWPARAM(WA_INACTIVE, 0), 0, &sai, 0);
    EXPECT_EQ(sai.hwndLastFocus, edit);
    // Moves the focus off the edit child first; otherwise the check below would hold even if
    // nothing were restored.
    SetFocus(dlg);
    SHHandleWMActivate(dlg, MAKEWPARAM(WA_ACTIVE, 0), 0, &sai, 0);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(SHHandleWMSettingChange(dlg, SPI_SETSIPINFO, 0, &sai));

    EXPECT_TRUE(SHFullScreen(dlg, SHFS_HIDETASKBAR | SHFS_HIDESTARTICON));
    EXPECT_FALSE(jux::IsTaskBarShown());
    // Shows the task bar again, which checks the way back and undoes the hiding.
    EXPECT_TRUE(SHFullScreen(dlg, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON));
    EXPECT_TRUE(jux::IsTaskBarShown());
    SHINITDLGINFO bad{SHIDIM_FLAGS, nullptr, SHIDIF_DONEBUTTON};
    EXPECT_FALSE(SHInitDialog(&bad));
}

}  // namespace
