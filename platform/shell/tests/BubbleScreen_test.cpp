// A full-screen shell dialog with its soft keys, and a notification bubble
// over it, saved as a picture at the screen's density.
#include <unistd.h>

#include "BubbleFiles.h"
#include "TestWindow.h"
#include "aygshell.h"
#include "commctrl.h"

namespace {

// Together with the id 1001 this names the notification; the removal below has to use the same
// pair.
const CLSID kClsid = {0xfeed, 1, 2, {0, 0, 0, 0, 0, 0, 0, 1}};

// Sets the dialog up once, in WM_INITDIALOG: the full-screen size first, then the menu bar, then
// the texts of its two keys. Other messages get FALSE, which leaves them to the default dialog
// handling.
INT_PTR DetailsProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        SHINITDLGINFO shidi{SHIDIM_FLAGS, dlg, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
        SHInitDialog(&shidi);
        SHMENUBARINFO mbi{sizeof mbi, dlg, SHCMBF_HMENU, 110, GetModuleHandleW(nullptr)};
        SHCreateMenuBar(&mbi);
        TBBUTTONINFO info{sizeof info, TBIF_TEXT};
        info.pszText = const_cast<LPWSTR>(u"OK");
        // The mask holds only TBIF_TEXT, so the button keeps its command and state. The wParam is
        // the button's command id, not its position.
        SendMessageW(mbi.hwndMB, TB_SETBUTTONINFO, 32783, reinterpret_cast<LPARAM>(&info));
        info.pszText = const_cast<LPWSTR>(u"Cancel");
        SendMessageW(mbi.hwndMB, TB_SETBUTTONINFO, 32782, reinterpret_cast<LPARAM>(&info));
        return TRUE;
    }
    return FALSE;
}

// Takes two pictures, one with the bubble over the dialog and one after its removal. The checks
// cover the dialog's size and the success of the calls; how the bubble looks is left to the saved
// pictures.
TEST(BubbleScreen, BubbleOverFullScreenDialog) {
    jux::test::UseHeadlessScreen(SCREEN_MODE);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_DATE_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    HWND dlg = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(129), nullptr, DetailsProc, 0);
    ASSERT_TRUE(dlg);
    jux::test::RunUntilIdle();
    RECT work, r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dlg, &r);
    // SHIDIF_SIZEDLGFULLSCREEN takes the whole work area, with no strip left free for the menu
    // bar.
    EXPECT_TRUE(EqualRect(&work, &r));

    char dir[] = "/tmp/jux_bubble_screen_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string png = std::string(dir) + "/status.png", gif = std::string(dir) + "/smile.gif";
    // Scales 16 pixels from 96 dpi to the screen's density, rounding to nearest: 96 gives 16 and
    // 192 gives 32.
    int side = (SCREEN_DPI * 16 + 48) / 96;
    ASSERT_TRUE(WriteSolidPng(png, side, 0xFF2080E0u));
    ASSERT_TRUE(WriteHalfGif(gif, side, 240, 200, 0));
    std::string html = "<center><B>[ Alice ]</B></center><center><font color=\"#000088\"><B>Online</B></font>"
                       "</center><br>Hello <img src=\"file:\\\\" + gif + "\"> see <i>you</i> <img src=\"file:\\\\" +
                       png + "\"><br><center>Vup 12345</center>";
    // Widens byte by byte, which is right only because the markup and the paths are ASCII.
    std::u16string html16(html.begin(), html.end());
    SHNOTIFICATIONDATA nd{};
    nd.cbStruct = sizeof nd;
    nd.dwID = 1001;
    nd.npPriority = SHNP_INFORM;
    nd.csDuration = static_cast<DWORD>(-1);
    nd.grfFlags = SHNF_SILENT;
    nd.clsid = kClsid;
    nd.hwndSink = dlg;
    // nd stores bare pointers, so html16 has to stay alive until SHNotificationAdd returns.
    nd.pszHTML = html16.c_str();
    nd.pszTitle = u"Message";
    nd.rgskn[0] = SOFTKEYNOTIFY{u"Open", SOFTKEYCMD{1125, NOTIF_SOFTKEY_FLAGS_STAYOPEN}};
    nd.rgskn[1] = SOFTKEYNOTIFY{u"Hide", SOFTKEYCMD{1126, NOTIF_SOFTKEY_FLAGS_STAYOPEN}};
    ASSERT_EQ(SHNotificationAdd(&nd), ERROR_SUCCESS);
    // Time for the bubble, which lives on its own thread, to appear and paint before the picture
    // is taken.
    jux::test::RunFor(100);
    // The density is part of the file name, so runs at different densities do not overwrite each
    // other's pictures.
    std::string name = "shell_bubble_" + std::to_string(SCREEN_DPI) + ".png";
    EXPECT_TRUE(jux::test::SaveScreenshot(name.c_str()));
    EXPECT_EQ(SHNotificationRemove(&kClsid, 1001), ERROR_SUCCESS);
    // Lets the dialog repaint the area the bubble had covered.
    jux::test::RunFor(50);
    name = "shell_dialog_" + std::to_string(SCREEN_DPI) + ".png";
    EXPECT_TRUE(jux::test::SaveScreenshot(name.c_str()));
    DestroyWindow(dlg);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
