// The control over the real protocols manager: the protocols tests' plug-in
// fills the contact list as a logged-in account does, and the control shows
// it sorted, with the unread contact blinking, also under its open popup menu.
#include <functional>

#include "ClCtrlTestSupport.h"
#include "ProtocolsTestSupport.h"

namespace ClCtrlTest {
namespace {

using ProtocolsTest::AlphaGuid;
using ProtocolsTest::Plugin;
using ProtocolsTest::WaitUntil;

class ClPluginTest : public ClCtrlFixture {
protected:
    // The service before the manager, as the program starts them.
    CProtocolsManager* StartProtocols() override
    {
        manager = std::make_unique<CProtocolsManager>(services.get());
        return manager.get();
    }
    void StopProtocols() override { manager.reset(); }

    // An Alpha account that has put its list in the service.
    void FillFromPlugin()
    {
        account = manager->AddAccount(AlphaGuid);
        ASSERT_GT(account, 0);
        // An account fills the list only once the service knows it.
        CJuxArray<ContactListRef> items;
        ASSERT_TRUE(WaitUntil([&] { return list->GetAccountItems(static_cast<unsigned>(account), items); }));
        alpha.FillList(account);
        ASSERT_TRUE(alpha.WaitForLine(std::to_string(account) + " list filled"));
        ASSERT_TRUE(WaitUntil([&] {
            Settle();
            return ctrl->HasAnyUnread();
        }));
        CJuxArray<ContactListRef> filled;
        ASSERT_TRUE(list->GetAccountItems(static_cast<unsigned>(account), filled));
        for (int i = 0; i < filled.Count(); ++i) {
            CJuxString alias;
            if (filled[i].contact && list->GetString(filled[i].contact, CJuxString(ContactList::Keys::Alias), alias) &&
                Utf8(alias) == "Bea")
                bea = filled[i].contact;
        }
        ASSERT_NE(bea, 0);
    }

    // The middle of the contact's cell in the shown tree, on its left edge.
    bool FindCell(int contact, POINT& point)
    {
        RECT client = {};
        GetClientRect(ctrl->GetHwnd(), &client);
        CJuxLock lock(ctrl->TreeLock());
        CCLRootItem* root = ctrl->GetRoot(ctrl->GetMode());
        for (int x : {S(4), client.right / 2 + S(4)}) {
            int top = -1, bottom = -1;
            for (int y = 0; y < client.bottom; ++y) {
                CCLItem* item = root->HitTest(x, static_cast<unsigned>(y), client.right);
                if (item && item->GetKind() == CCLItem::Kind::Contact && item->GetId() == contact) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
            if (top >= 0) {
                point = {x - S(4), (top + bottom + 1) / 2};
                return true;
            }
        }
        return false;
    }

    // Makes the contact's item in the shown tree the current one.
    void Select(int contact)
    {
        POINT cell = {};
        ASSERT_TRUE(FindCell(contact, cell));
        RECT client = {};
        GetClientRect(ctrl->GetHwnd(), &client);
        {
            CJuxLock lock(ctrl->TreeLock());
            CCLItem* item = ctrl->GetRoot(ctrl->GetMode())->HitTest(cell.x, static_cast<unsigned>(cell.y), client.right);
            ASSERT_TRUE(item && item->GetId() == contact);
            ctrl->SetCurrentItem(item);
        }
        Repaint();
    }

    // Whether the contact's first status place shows the unread picture.
    bool MarkShown(int contact)
    {
        POINT cell = {};
        return FindCell(contact, cell) && Pixel(cell.x + S(10), cell.y) == ImageColor(22);
    }

    // Runs `open`, which must bring up a popup menu of the control; while the
    // menu is open and once `ready` holds (or time is up), runs `whileOpen`
    // and closes the menu. The menu loop idles again after each blink tick.
    void WithMenuOpen(const std::function<void()>& open, const std::function<bool()>& ready,
                      const std::function<void()>& whileOpen)
    {
        s_ready = ready;
        s_whileOpen = whileOpen;
        s_menuSeen = false;
        s_deadline = GetTickCount() + 5000;
        s_original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(ctrl->GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IdleProc)));
        open();
        SetWindowLongPtrW(ctrl->GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_original));
        jux::test::RunUntilIdle();
        EXPECT_TRUE(s_menuSeen) << "no popup menu opened";
    }

    std::unique_ptr<CProtocolsManager> manager;
    Plugin alpha{"Alpha"};
    int account = 0;
    int bea = 0;

private:
    static LRESULT IdleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_ENTERIDLE && wParam == MSGF_MENU) {
            s_menuSeen = true;
            bool ready = s_ready();
            if (ready || GetTickCount() > s_deadline) {
                EXPECT_TRUE(ready) << "not ready in time while the menu was open";
                s_whileOpen();
                EndMenu();
            }
            return 0;
        }
        return CallWindowProcW(s_original, hwnd, msg, wParam, lParam);
    }

    static inline std::function<bool()> s_ready;
    static inline std::function<void()> s_whileOpen;
    static inline bool s_menuSeen = false;
    static inline DWORD s_deadline = 0;
    static inline WNDPROC s_original = nullptr;
};

TEST_F(ClPluginTest, ListFromAnAccountShowsSortedWithTheUnreadContactBlinking)
{
    FillFromPlugin();
    // Unread first, then online (ann, dan away), then offline, each by name.
    EXPECT_EQ(Rows(), "[Test account]* <Friends> Bea ann cid <Work> dan eve");
    EXPECT_NE(ctrl->GetPendingImage(bea), -1);
    std::vector<std::string> alerted = alerts.Take();
    EXPECT_NE(std::find(alerted.begin(), alerted.end(), "bubble " + std::to_string(bea) + " 22 hello"),
              alerted.end())
        << ::testing::PrintToString(alerted);

    ctrl->SetMode(0);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Rows(), "{0}* Bea ann dan {1} cid eve");

    // Both phases of the mark show in turn.
    bool seenOn = false, seenOff = false;
    for (int i = 0; i < 40 && !(seenOn && seenOff); ++i) {
        Repaint();
        (MarkShown(bea) ? seenOn : seenOff) = true;
        jux::test::RunFor(130);
    }
    EXPECT_TRUE(seenOn && seenOff);

    // Holding the stylus on the contact brings up its menu, which asks the
    // account for its entries.
    POINT cell = {};
    ASSERT_TRUE(FindCell(bea, cell));
    POINT screen = Screen(cell.x + S(20), cell.y);
    alpha.TakeLog();
    WithMenuOpen([&] { jux::test::PressAndHold(screen.x, screen.y); }, [] { return true; }, [] {});
    jux::test::StylusUp(screen.x, screen.y);
    jux::test::RunUntilIdle();
    EXPECT_NE(alpha.TakeLog().find(std::to_string(account) + " Init contact menu(" + std::to_string(bea) + ",rec)"),
              std::string::npos);
    EXPECT_EQ(Current(), "Bea");
}

TEST_F(ClPluginTest, ScreenshotsWithTheContactMenuOpen)
{
    FillFromPlugin();
    std::string dpi = std::to_string(CLCTRL_TEST_DPI);
    for (int mode : {1, 0}) {
        ctrl->SetMode(mode);
        Repaint();
        Select(bea);
        // Below the rows, so the menu leaves the blinking contact in sight.
        POINT at = Screen(S(30), S(150));
        std::string file = std::string("clctrl-plugin-") + (mode ? "groups-" : "simple-") + dpi + ".png";
        WithMenuOpen(
            [&] {
                SendMessageW(ctrl->GetHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ctrl->GetHwnd()),
                             MAKELPARAM(at.x, at.y));
            },
            [&] { return MarkShown(bea); },
            [&] { EXPECT_TRUE(jux::test::SaveScreenshot(file.c_str())); });
    }
}

}  // namespace
}  // namespace ClCtrlTest
