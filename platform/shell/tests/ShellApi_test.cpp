/*
 * Checks the shell's tray icons, its opening of links and its shared icon lists by their visible
 * effects. Tray tests look for an icon's colour on the screen, tap it and read the message sent to
 * its owner. Link tests point JUX_URL_OPENER at a small script that records its arguments in a
 * file, then poll for that file because the script runs as a separate process. Refused links must
 * set both error codes and leave no record at all.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ControlsTest.h"
#include "jux/TrayIcons.h"
#include "shellapi.h"

namespace {

// COLORREF keeps red in the low byte while the pixels are ARGB, so red and blue change places:
// RGB(255, 0, 0) is 0x0000FF and becomes 0xFFFF0000. The caller owns the returned icon and
// destroys it.
HICON SolidIcon(int size, COLORREF colour) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size,
                             0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
    // Rows of a one-bit bitmap are padded to 16 bits: size 16 takes 2 bytes a row, 32 in all. Zero
    // bits in the mask leave the icon opaque.
    std::vector<uint8_t> mask(static_cast<size_t>((size + 15) / 16 * 2) * size, 0);
    ICONINFO ii{TRUE, 0, 0, CreateBitmap(size, size, 1, 1, mask.data()), CreateBitmap(size, size, 1, 32, px.data())};
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they are still this function's to delete.
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    return icon;
}

// Where a pixel of `colour` shows in the task bar; {-1, -1} when nowhere.
POINT FindInTaskBar(uint32_t argb) {
    int bar = GetSystemMetrics(SM_CYCAPTION);
    for (int y = 0; y < bar + 10; ++y) {
        // Scans each row from the right edge, so the match returned is the rightmost one in the
        // topmost row that has any. The alpha byte is ignored on both sides.
        for (int x = GetSystemMetrics(SM_CXSCREEN) - 1; x >= 0; --x) {
            if ((jux::test::ReadPixel(x, y) & 0xFFFFFF) == (argb & 0xFFFFFF)) return POINT{x, y};
        }
    }
    return POINT{-1, -1};
}

using TrayTest = ControlsTest;

TEST_F(TrayTest, IconIsAddedTappedChangedAndRemoved) {
    HWND owner = Top(u"Main");
    NOTIFYICONDATA nid{sizeof nid, owner, 5999, NIF_MESSAGE | NIF_ICON, WM_USER + 100, SolidIcon(16, RGB(255, 0, 0))};
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));  // the same window and id again
    DestroyIcon(nid.hIcon);  // the shell keeps its own copy
    jux::test::RunUntilIdle();
    POINT red = FindInTaskBar(0xFF0000);
    ASSERT_GE(red.x, 0);
    jux::test::Tap(red.x, red.y);
    jux::test::RunUntilIdle();
    auto taps = MessageLog::Get().Of(WM_USER + 100, owner);
    ASSERT_FALSE(taps.empty());
    // The callback message carries the icon's id in wParam and the mouse message in lParam; the
    // first to arrive is the press.
    EXPECT_EQ(taps[0].wParam, 5999u);
    EXPECT_EQ(taps[0].lParam, WM_LBUTTONDOWN);

    // Only the fields named in uFlags are to change, so this replaces the picture alone.
    nid.uFlags = NIF_ICON;
    nid.hIcon = SolidIcon(16, RGB(0, 0, 255));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    DestroyIcon(nid.hIcon);
    jux::test::RunUntilIdle();
    // A negative x is the not-found answer, so the old colour must be gone from the bar before the
    // new one counts.
    EXPECT_LT(FindInTaskBar(0xFF0000).x, 0);
    EXPECT_GE(FindInTaskBar(0x0000FF).x, 0);

    // A tip that fills its field without a terminator is read up to the field's end.
    nid.uFlags = NIF_TIP;
    for (WCHAR& c : nid.szTip) c = u'x';
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    for (const auto& t : jux::GetTrayIcons()) {
        if (t.hwnd == owner) {
            EXPECT_EQ(t.tip, std::u16string(64, u'x'));
        }
    }

    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
    // Once deleted, the window and id pair is unknown, so a second delete and a change both fail.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    for (const auto& t : jux::GetTrayIcons()) EXPECT_NE(t.hwnd, owner);
}

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/jux_opener_XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        m_dir = dir;
        m_out = m_dir + "/argv.txt";
        std::string script = m_dir + "/opener.sh";
        // The script writes the argument count and then each argument on its own line. It writes
        // to a .tmp name and renames it within the same directory, so a reader sees either no file
        // or a complete one.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << m_out << ".tmp'\nmv '" << m_out
                              << ".tmp' '" << m_out << "'\n";
        chmod(script.c_str(), 0700);
        setenv("JUX_URL_OPENER", script.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("JUX_URL_OPENER");
        std::string cmd = "rm -rf '" + m_dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // What the opener was given, waiting for it a while; empty when it never ran.
    std::string Recorded(int waitMs = 5000) {
        // Looks every 20 ms until the file can be opened. A test that expects no record passes a
        // short wait, since it always waits the full time.
        for (int waited = 0; waited <= waitMs; waited += 20) {
            std::ifstream in(m_out);
            if (in) {
                std::stringstream s;
                s << in.rdbuf();
                return s.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }
    std::string m_dir;
    std::string m_out;
};

TEST_F(OpenerTest, WebLinkReachesTheOpenerAsOneArgument) {
    SHELLEXECUTEINFO sei{sizeof sei};
    sei.lpVerb = u"open";
    // Full of characters a shell would split or expand. The recorded count of 1 and the unchanged
    // text show that no shell interpreted the link; the é arrives as the UTF-8 bytes C3 A9.
    sei.lpFile = u"https://example.org/a b?q=$(touch x)&r=`id`;ls|cat 'é'";
    ASSERT_TRUE(ShellExecuteEx(&sei));
    // By the ShellExecute convention, values above 32 mean success and lower ones are error codes.
    EXPECT_GT(reinterpret_cast<uintptr_t>(sei.hInstApp), 32u);
    EXPECT_EQ(Recorded(), "1\nhttps://example.org/a b?q=$(touch x)&r=`id`;ls|cat '\xC3\xA9'\n");
}

TEST_F(OpenerTest, TheOpenerDoesNotInheritTheProgramsIgnoredSigpipe) {
    std::string script = m_dir + "/signals.sh";
    // Replaces the recording script with one that saves its own mask of ignored signals from
    // /proc, using the same rename.
    std::ofstream(script) << "#!/bin/sh\ngrep SigIgn /proc/$$/status > '" << m_out << ".tmp'\nmv '" << m_out
                          << ".tmp' '" << m_out << "'\n";
    chmod(script.c_str(), 0700);
    setenv("JUX_URL_OPENER", script.c_str(), 1);
    auto previous = signal(SIGPIPE, SIG_IGN);
    SHELLEXECUTEINFO sei{sizeof sei};
    sei.lpFile = u"http://example.org/";
    const bool opened = ShellExecuteEx(&sei);
    // Restored before the assertion, which may leave the test early, so SIGPIPE does not stay
    // ignored for later tests.
    signal(SIGPIPE, previous);
    ASSERT_TRUE(opened);
    std::string line = Recorded();
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    // Skips the seven characters of "SigIgn:"; stoull passes over the white space and reads the
    // hexadecimal mask. Signal n is bit n - 1, so SIGPIPE, 13, is tested with 0x1000.
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST_F(OpenerTest, MailLinkOpens) {
    SHELLEXECUTEINFO sei{sizeof sei};
    // The scheme is matched without regard to case, and the link is handed on with its capitals
    // intact. No verb is set, and it still opens.
    sei.lpFile = u"MAILTO:someone@example.org";
    ASSERT_TRUE(ShellExecuteEx(&sei));
    EXPECT_EQ(Recorded(), "1\nMAILTO:someone@example.org\n");
}

TEST_F(OpenerTest, OtherTargetsAreRefused) {
    // Covers other schemes, bare paths, text that looks like an option, a link with no host,
    // control characters, an empty string and an unpaired surrogate.
    const char16_t* refused[] = {
        u"file:///etc/passwd", u"/bin/sh", u"-e http://x.org", u"javascript:alert(1)", u"http://",
        u"http://example.org/\nrm -rf /", u"https://example.org/\x1b[2J", u"https://example.org/\x85",
        u"smb://host/share", u"ftp://example.org/", u"", u"https://bad\xD800surrogate.org"};
    for (const char16_t* url : refused) {
        SHELLEXECUTEINFO sei{sizeof sei};
        sei.lpFile = url;
        EXPECT_FALSE(ShellExecuteEx(&sei)) << std::string(url, url + std::char_traits<char16_t>::length(url));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(sei.hInstApp), static_cast<uintptr_t>(SE_ERR_ACCESSDENIED));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // An acceptable link is still refused when the verb is not one for opening.
    SHELLEXECUTEINFO edit{sizeof edit};
    edit.lpVerb = u"edit";
    edit.lpFile = u"https://example.org/";
    EXPECT_FALSE(ShellExecuteEx(&edit));
    // One check serves all the refusals above, because any run of the script would have left the
    // file behind.
    EXPECT_EQ(Recorded(300), "");  // the opener never ran
}

// No program to open links with: the caller hears of it.
TEST_F(OpenerTest, MissingOpenerFails) {
    setenv("JUX_URL_OPENER", (m_dir + "/no-such-opener").c_str(), 1);
    SHELLEXECUTEINFO sei{sizeof sei};
    sei.lpFile = u"https://example.org/";
    EXPECT_FALSE(ShellExecuteEx(&sei));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sei.hInstApp), static_cast<uintptr_t>(SE_ERR_NOASSOC));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
}

TEST(SystemImageList, SmallIconsForFilesAndFolders) {
    jux::test::UseHeadlessScreen();
    SHFILEINFO file{}, folder{}, text{};
    // SHGFI_USEFILEATTRIBUTES makes the shell judge by the name and the given attributes, so none
    // of these files needs to exist.
    auto list = reinterpret_cast<HIMAGELIST>(SHGetFileInfo(
        u"dummy.txt", 0, &text, sizeof text, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    ASSERT_TRUE(list);
    auto again = reinterpret_cast<HIMAGELIST>(SHGetFileInfo(u"notes", 0, &file, sizeof file,
                                                            SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    SHGetFileInfo(u"Sounds", FILE_ATTRIBUTE_DIRECTORY, &folder, sizeof folder,
                  SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    EXPECT_EQ(list, again);  // one list for the process
    EXPECT_NE(text.iIcon, file.iIcon);
    EXPECT_NE(folder.iIcon, file.iIcon);
    EXPECT_LT(text.iIcon, ImageList_GetImageCount(list));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, GetSystemMetrics(SM_CXSMICON));
    // Leaving out SHGFI_SMALLICON selects a separate list. This call overwrites file, so the index
    // comparisons have to come before it.
    auto large = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfo(u"x", 0, &file, sizeof file, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES));
    EXPECT_NE(large, list);
    // The list belongs to the shell: a list view without shared lists cannot destroy it.
    EXPECT_FALSE(ImageList_Destroy(list));
    // Shows that the small list survived the refused destroy and has as many icons as the large
    // one.
    EXPECT_EQ(ImageList_GetImageCount(list), ImageList_GetImageCount(large));
    EXPECT_EQ(SHGetFileInfo(u"a.txt", 0, &file, 10, SHGFI_SYSICONINDEX), 0u);  // a too-small record
}

}  // namespace
