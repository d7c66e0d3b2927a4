/*
 * Checks notification bubbles from the markup up to the screen. The first tests use the HTML class
 * directly: its plain text, its image sources, and its links after a layout. The fixture tests go
 * through the SHNotification calls with a real sink window, then look at windows, pixels, tray
 * icons and the WM_COMMAND messages that come back. Bubbles run on another thread, so those tests
 * pump their own messages and wait for a condition before they check its result.
 */
#include <unistd.h>

#include <thread>

#include "BubbleFiles.h"
#include "CBubbleHtml.h"
#include "ControlsTest.h"
#include "aygshell.h"
#include "jux/TrayIcons.h"

namespace {

// The class id shared by the fixture's notifications; with the id 1001 it lets TearDown remove
// whatever a test left behind.
const CLSID kClsid = {0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(BubbleHtml, TagsEntitiesAndSources) {
    using jux::shell::CBubbleHtml;
    CBubbleHtml status(u"<center><B>[ Alice ]</B></center><center><font color=\"#000088\"><B>Online</B></font>"
                       u"</center><br><center>Vup 12345</center>");
    // Each centred block ends its own line, and the <br> after "Online" adds the empty one.
    EXPECT_EQ(status.Text(), u"[ Alice ]\nOnline\n\nVup 12345\n");
    CBubbleHtml text(u"a &lt;b&gt; &amp; &#65;&#x42; &bogus; <unknown attr=1>c</unknown> <i>d</i>");
    // Known entities are decoded, by name, decimal (65 is A) or hex (42 is B). An unknown entity
    // stays as typed, while an unknown tag disappears and its content remains.
    EXPECT_EQ(text.Text(), u"a <b> & AB &bogus; c d");
    CBubbleHtml broken(u"x <b unterminated");
    // A tag that never closes is kept as text, so nothing of the message is lost.
    EXPECT_EQ(broken.Text(), u"x <b unterminated");
    EXPECT_EQ(CBubbleHtml::PathOfSource(u"file:\\\\/opt/jux/Smileys/1.gif"), "/opt/jux/Smileys/1.gif");
    // Past the two backslashes of the prefix, the remaining ones become forward slashes, so a
    // device-style path turns into an absolute one here.
    EXPECT_EQ(CBubbleHtml::PathOfSource(u"file:\\\\\\Program Files\\Jux\\2.gif"), "/Program Files/Jux/2.gif");
    // A web address yields an empty path: pictures come from local files only.
    EXPECT_EQ(CBubbleHtml::PathOfSource(u"http://example.org/x.gif"), "");
    CBubbleHtml missing(u"<img src=\"file:\\\\/nonexistent/x.gif\"> <img src=\"http://x/y.png\">");
    EXPECT_EQ(missing.ImageCount(), 0);
}

TEST(BubbleHtml, CentredLinesAndLinks) {
    jux::test::UseHeadlessScreen();
    using jux::shell::CBubbleHtml;
    CBubbleHtml html(u"<center>mid</center>left <a href=\"cmd:77\">go</a>");
    HDC dc = GetDC(nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // Link positions exist only after a layout, so this has to come before LinkAt.
    int h = html.Layout(dc, 300, font);
    ReleaseDC(nullptr, dc);
    EXPECT_GT(h, 0);
    // "go" is on the second line, after "left ".
    EXPECT_EQ(html.LinkAt(POINT{2, 2}), u"");
    bool found = false;
    // The link's x depends on the font, so the whole width is scanned. Three quarters of the
    // height is the middle of the second of two lines: with h = 40, y is 30.
    for (int x = 0; x < 300 && !found; x += 2) found = html.LinkAt(POINT{x, h * 3 / 4}) == u"cmd:77";
    EXPECT_TRUE(found);
}

// Fixture with two picture files in a directory of its own and helpers to build a notification,
// find its bubble and read the commands sent to the sink. The base class supplies parent, which
// serves as the sink.
class BubbleTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        char dir[] = "/tmp/jux_bubble_XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        m_dir = dir;
        ASSERT_TRUE(WriteSolidPng(m_dir + "/green.png", 24, 0xFF00C000u));
        ASSERT_TRUE(WriteHalfGif(m_dir + "/blue.gif", 24, 0, 0, 255));
    }
    void TearDown() override {
        // Runs while the sink window still exists. The result is ignored, because a test may
        // already have removed the notification.
        SHNotificationRemove(&kClsid, 1001);
        ControlsTest::TearDown();
        std::string cmd = "rm -rf '" + m_dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    // Finds the bubble by its window class, and null means none is visible; a hidden bubble window
    // does not count.
    static HWND Bubble() {
        for (const auto& w : jux::test::ListWindows()) {
            if (w.className == u"JuxNotificationBubble" && w.visible) return w.hwnd;
        }
        return nullptr;
    }
    // Runs this thread's messages until `done` holds, for at most two seconds.
    template <class F>
    static bool WaitFor(F done) {
        // 200 rounds of 10 ms make the two seconds. Pumping is needed as well as waiting, since
        // the commands for the sink arrive as messages on this thread.
        for (int i = 0; i < 200; ++i) {
            if (done()) return true;
            jux::test::RunFor(10);
        }
        return done();
    }
    // The command ids parent has received so far, in order of arrival.
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> out;
        for (const Seen& s : MessageLog::Get().Of(WM_COMMAND, parent)) out.push_back(s.wParam);
        return out;
    }
    SHNOTIFICATIONDATA Data(const std::u16string& html, DWORD flags) {
        // The structure holds only a pointer to the text, so the fixture keeps the string alive.
        // Another call replaces it, and an earlier structure must not be used after that.
        m_html = html;
        SHNOTIFICATIONDATA nd{};
        nd.cbStruct = sizeof nd;
        nd.dwID = 1001;
        nd.npPriority = SHNP_INFORM;
        nd.csDuration = static_cast<DWORD>(-1);
        nd.grfFlags = flags | SHNF_SILENT;
        nd.clsid = kClsid;
        nd.hwndSink = parent;
        nd.pszHTML = m_html.c_str();
        nd.pszTitle = u"Alice";
        nd.rgskn[0] = SOFTKEYNOTIFY{u"Open", SOFTKEYCMD{1125, NOTIF_SOFTKEY_FLAGS_STAYOPEN}};
        nd.rgskn[1] = SOFTKEYNOTIFY{u"Hide", SOFTKEYCMD{1126, NOTIF_SOFTKEY_FLAGS_STAYOPEN}};
        return nd;
    }
    // The path is ASCII, so widening it byte by byte is enough.
    std::u16string Src(const char* file) {
        std::string p = "file:\\\\" + m_dir + "/" + file;
        return std::u16string(p.begin(), p.end());
    }
    std::string m_dir;
    std::u16string m_html;
};

TEST_F(BubbleTest, BubbleFromAnotherThreadShowsImagesAndReportsSoftKeys) {
    SHNOTIFICATIONDATA nd = Data(u"<b>Hi</b> <img src=\"" + Src("green.png") + u"\"> and <img src=\"" +
                                     Src("blue.gif") + u"\">",
                                 0);
    // Starts as a failure value and is read only after the join, so the worker's write is complete
    // by then.
    LRESULT added = -1;
    std::thread worker([&] { added = SHNotificationAdd(&nd); });  // as the notifications worker does
    // This thread handles no messages while it waits, so the add has to finish without any help
    // from it.
    worker.join();
    ASSERT_EQ(added, ERROR_SUCCESS);
    ASSERT_TRUE(WaitFor([] { return Bubble() != nullptr; }));
    jux::test::RunFor(50);
    RECT r;
    GetWindowRect(Bubble(), &r);
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));  // above the menu bar's place, its keys over it
    int green = 0, blue = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            // Drops the top byte, so that only the colour is compared.
            uint32_t p = jux::test::ReadPixel(x, y) & 0xFFFFFF;
            green += p == 0x00C000;
            blue += p == 0x0000FF;
        }
    }
    // Of the picture's 576 pixels at least 518 must be pure green, which leaves some room for
    // drawing differences.
    EXPECT_GE(green, 24 * 24 * 9 / 10);
    // The opaque half has 288 pixels, of which 259 must be blue. The upper bound of 576 fails if
    // the whole picture is painted blue.
    EXPECT_GE(blue, 12 * 24 * 9 / 10);  // the GIF's transparent half shows the bubble
    EXPECT_LT(blue, 24 * 24);

    // The right soft key by tap, the left by F1: both reach the sink; the bubble stays.
    jux::test::Tap(r.right - 10, r.bottom - 5);
    // Waiting for the first command before pressing F1 fixes the order compared below: 1126 from
    // the tap, then 1125 from the key.
    ASSERT_TRUE(WaitFor([&] { return Commands().size() == 1; }));
    jux::test::PressKey(VK_F1);
    ASSERT_TRUE(WaitFor([&] { return Commands().size() == 2; }));
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{1126, 1125}));
    EXPECT_TRUE(Bubble());

    SHNOTIFICATIONDATA got{};
    ASSERT_EQ(SHNotificationGetData(&kClsid, 1001, &got), ERROR_SUCCESS);
    EXPECT_EQ(got.hwndSink, parent);
    EXPECT_EQ(got.rgskn[0].skc.wpCmd, 1125u);
    EXPECT_EQ(got.grfFlags & SHNF_STRAIGHTTOTRAY, 0u);
    // The text is not handed back through the structure, so a caller gets no pointer into the
    // host's own strings.
    EXPECT_EQ(got.pszHTML, nullptr);
    got.hicon = nullptr;
    // Updating with a null icon has to succeed too.
    EXPECT_EQ(SHNotificationUpdate(SHNUM_ICON, &got), ERROR_SUCCESS);

    EXPECT_EQ(SHNotificationRemove(&kClsid, 1001), ERROR_SUCCESS);
    EXPECT_NE(SHNotificationRemove(&kClsid, 1001), ERROR_SUCCESS);
    // Needs no wait, because the removal returns only after the bubbles' thread has carried it
    // out.
    EXPECT_FALSE(Bubble());
}

TEST_F(BubbleTest, StraightToTrayWaitsInTheTaskBarUntilTapped) {
    SHNOTIFICATIONDATA nd = Data(u"Reminder", SHNF_STRAIGHTTOTRAY);
    // Counts are compared with this one, so icons that were there before do not matter.
    size_t before = jux::GetTrayIcons().size();
    ASSERT_EQ(SHNotificationAdd(&nd), ERROR_SUCCESS);
    jux::test::RunFor(50);
    EXPECT_FALSE(Bubble());
    ASSERT_TRUE(WaitFor([&] { return jux::GetTrayIcons().size() == before + 1; }));
    auto icons = jux::GetTrayIcons();
    // The tray icon's tap pops the bubble up (on the bubbles' own thread).
    PostMessageW(icons.back().hwnd, icons.back().callbackMessage, icons.back().id, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitFor([] { return Bubble() != nullptr; }));
    // A bubble whose soft key dismisses goes away with its icon.
    nd.rgskn[0].skc.grfFlags = NOTIF_SOFTKEY_FLAGS_DISMISS;
    // Changes the key's flags while the bubble is up, so the tap below must follow the new flags
    // and not those given at the add.
    ASSERT_EQ(SHNotificationUpdate(SHNUM_SOFTKEYCMDS, &nd), ERROR_SUCCESS);
    RECT r;
    GetWindowRect(Bubble(), &r);
    jux::test::Tap(r.left + 10, r.bottom - 5);
    // Waits for both effects, since the command and the bubble's disappearance are seen from
    // different threads.
    ASSERT_TRUE(WaitFor([&] { return !Commands().empty() && !Bubble(); }));
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{1125}));
    // The icon goes on the bubbles' thread, after the bubble.
    EXPECT_TRUE(WaitFor([&] { return jux::GetTrayIcons().size() == before; }));
    // The dismissing key has already removed the notification itself, not just its window, so
    // there is nothing left to remove.
    EXPECT_NE(SHNotificationRemove(&kClsid, 1001), ERROR_SUCCESS);
}

}  // namespace
