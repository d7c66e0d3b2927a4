// Menus built at run time and chosen from by keys and stylus.
#include "ControlTest.h"

namespace {

enum { kOpen = 10, kSave = 11, kGrey = 12, kQuit = 13, kRecent1 = 20, kRecent2 = 21 };

class MenusTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_recent = CreatePopupMenu();
        AppendMenuW(m_recent, MF_STRING, kRecent1, u"First file");
        AppendMenuW(m_recent, MF_STRING, kRecent2, u"Second file");
        m_menu = CreatePopupMenu();
        AppendMenuW(m_menu, MF_STRING, kOpen, u"Open");
        AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(m_menu, MF_STRING | MF_GRAYED, kGrey, u"Grey");
        AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_recent), u"Recent");
        AppendMenuW(m_menu, MF_STRING, kQuit, u"Quit");
    }
    void TearDown() override {
        DestroyMenu(m_menu);
        ControlTest::TearDown();
    }
    static void Keys(std::initializer_list<UINT> keys) {
        Script().push_back([keys = std::vector<UINT>(keys)] {
            for (UINT k : keys) {
                jux::test::PressKey(k);
            }
        });
    }
    static RECT MenuRect(int level = 0) {
        std::vector<RECT> rects;
        for (const auto& w : jux::test::ListWindows()) {
            if (w.className == u"#32768" && w.visible) {
                rects.push_back(w.rect);
            }
        }
        // Newer levels are created later and sit on top: listed first.
        std::reverse(rects.begin(), rects.end());
        return level < static_cast<int>(rects.size()) ? rects[static_cast<size_t>(level)] : RECT{};
    }
    UINT Track(UINT flags = TPM_RETURNCMD, int x = 20, int y = 20) {
        POINT p = At(x, y);
        return static_cast<UINT>(TrackPopupMenuEx(m_menu, flags, p.x, p.y, m_owner, nullptr));
    }
    HMENU m_menu = nullptr;
    HMENU m_recent = nullptr;
};

TEST_F(MenusTest, BuildingAndChangingItems) {
    EXPECT_EQ(GetMenuItemCount(m_menu), 5);
    EXPECT_EQ(GetMenuItemID(m_menu, 0), static_cast<UINT>(kOpen));
    EXPECT_EQ(GetMenuItemID(m_menu, 3), static_cast<UINT>(-1));  // a sub-menu has no id
    EXPECT_EQ(GetSubMenu(m_menu, 3), m_recent);
    EXPECT_TRUE(InsertMenuW(m_menu, kQuit, MF_BYCOMMAND | MF_STRING, kSave, u"Save"));
    EXPECT_EQ(GetMenuItemID(m_menu, 4), static_cast<UINT>(kSave));
    EXPECT_TRUE(InsertMenuW(m_menu, 0, MF_BYPOSITION | MF_STRING, 99, u"Top"));
    EXPECT_EQ(GetMenuItemID(m_menu, 0), 99u);
    EXPECT_TRUE(DeleteMenu(m_menu, 0, MF_BYPOSITION));
    EXPECT_TRUE(ModifyMenuW(m_menu, kSave, MF_BYCOMMAND | MF_STRING, kSave, u"Save as"));
    WCHAR text[16];
    GetMenuStringW(m_menu, kSave, text, 16, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), u"Save as");

    EXPECT_EQ(CheckMenuItem(m_menu, kOpen, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(m_menu, kOpen, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m_menu, 555, MF_BYCOMMAND), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(m_menu, kGrey, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_FALSE(GetMenuState(m_menu, kGrey, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(CheckMenuItem(m_menu, kRecent2, MF_BYCOMMAND | MF_CHECKED) == MF_UNCHECKED);  // found in the sub-menu
    EXPECT_TRUE(GetMenuState(m_recent, 1, MF_BYPOSITION) & MF_CHECKED);

    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    info.dwItemData = static_cast<ULONG_PTR>(0xABCDEF0123ULL);
    EXPECT_TRUE(SetMenuItemInfoW(m_menu, kQuit, FALSE, &info));
    MENUITEMINFOW read{};
    read.cbSize = sizeof read;
    read.fMask = MIIM_DATA | MIIM_ID | MIIM_STATE | MIIM_TYPE;
    WCHAR buffer[16];
    read.dwTypeData = buffer;
    read.cch = 16;
    EXPECT_TRUE(GetMenuItemInfoW(m_menu, kQuit, FALSE, &read));
    EXPECT_EQ(read.dwItemData, static_cast<ULONG_PTR>(0xABCDEF0123ULL));
    EXPECT_EQ(read.wID, static_cast<UINT>(kQuit));
    EXPECT_EQ(std::u16string(buffer), u"Quit");
    EXPECT_FALSE(GetMenuItemInfoW(m_menu, 777, FALSE, &read));

    EXPECT_TRUE(RemoveMenu(m_menu, 3, MF_BYPOSITION));  // the sub-menu stays alive
    EXPECT_TRUE(IsMenu(m_recent));
    EXPECT_TRUE(AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_recent), u"Recent"));
    EXPECT_TRUE(DeleteMenu(m_menu, static_cast<UINT>(GetMenuItemCount(m_menu) - 1), MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(m_recent));  // deleted with its item
    EXPECT_FALSE(AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_recent), u"Gone"));
    EXPECT_FALSE(AppendMenuW(reinterpret_cast<HMENU>(0x1234), MF_STRING, 1, u"x"));
    EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(0x1234)), -1);
}

TEST_F(MenusTest, KeysSkipSeparatorsAndGreyItems) {
    Keys({VK_DOWN, VK_DOWN, VK_RETURN});  // Open, then past the line and Grey to Recent: Enter opens it
    Keys({VK_RETURN});                    // its first item
    EXPECT_EQ(Track(), static_cast<UINT>(kRecent1));
    Keys({VK_UP, VK_RETURN});  // from nothing, Up wraps to the last item
    EXPECT_EQ(Track(), static_cast<UINT>(kQuit));
    Keys({VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_LEFT, VK_DOWN, VK_RETURN});  // into Recent and back out
    EXPECT_EQ(Track(), static_cast<UINT>(kQuit));
    Keys({VK_DOWN, VK_ESCAPE});
    EXPECT_EQ(Track(), 0u);
    EXPECT_TRUE(Notes().empty());  // TPM_RETURNCMD sends no command
}

TEST_F(MenusTest, StylusChoosesOrDismisses) {
    Script().push_back([] {
        RECT r = MenuRect();
        jux::test::Tap((r.left + r.right) / 2, r.bottom - 5);  // the last item
    });
    EXPECT_EQ(Track(), static_cast<UINT>(kQuit));
    Script().push_back([] {
        RECT r = MenuRect();
        jux::test::Tap(r.right + 20, r.bottom + 20);
    });
    EXPECT_EQ(Track(), 0u);
    Script().push_back([] {
        RECT r = MenuRect();
        jux::test::Tap((r.left + r.right) / 2, r.top + (r.bottom - r.top) * 5 / 10);  // the grey item: nothing
    });
    Keys({VK_ESCAPE});
    EXPECT_EQ(Track(), 0u);
}

TEST_F(MenusTest, MenusChangedOrDestroyedWhileShownAreFollowed) {
    auto repaintAll = [] {
        for (const auto& w : jux::test::ListWindows()) {
            if (w.className == u"#32768") {
                InvalidateRect(w.hwnd, nullptr, TRUE);
            }
        }
    };
    // Recent is open when its item goes: its level closes and the top level
    // is measured again; the hot position now holds Quit.
    RECT before{};
    RECT after{};
    RECT sub{};
    Keys({VK_DOWN, VK_DOWN, VK_RETURN});
    Script().push_back([&] {
        before = MenuRect(0);
        EXPECT_TRUE(DeleteMenu(m_menu, 3, MF_BYPOSITION));
        EXPECT_FALSE(IsMenu(m_recent));
        repaintAll();
        jux::test::PressKey(VK_DOWN);
    });
    Script().push_back([&] {
        after = MenuRect(0);
        sub = MenuRect(1);
        jux::test::PressKey(VK_UP);
        jux::test::PressKey(VK_RETURN);
    });
    EXPECT_EQ(Track(), static_cast<UINT>(kQuit));
    EXPECT_LT(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(sub.right - sub.left, 0);  // only one level left

    // Items taken away under the hot one: nothing is read past the end.
    Keys({VK_UP});  // Quit, the last
    Script().push_back([&] {
        DeleteMenu(m_menu, 3, MF_BYPOSITION);
        DeleteMenu(m_menu, 2, MF_BYPOSITION);
        repaintAll();
        jux::test::PressKey(VK_RETURN);  // no hot item: nothing chosen
    });
    Keys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(Track(), static_cast<UINT>(kOpen));

    // The shown menu itself destroyed: the menu ends with nothing chosen.
    Script().push_back([&] {
        DestroyMenu(m_menu);
        repaintAll();
    });
    EXPECT_EQ(Track(), 0u);
    m_menu = nullptr;
}

TEST_F(MenusTest, WithoutReturnCmdTheOwnerGetsTheCommand) {
    Keys({VK_DOWN, VK_RETURN});
    EXPECT_TRUE(Track(TPM_LEFTALIGN));
    jux::test::RunUntilIdle();
    EXPECT_EQ(CodesFrom(kOpen), std::vector<int>{0});
}

TEST_F(MenusTest, AlignmentPutsTheCornerAtThePoint) {
    RECT seen{};
    Script().push_back([&] {
        seen = MenuRect();
        jux::test::PressKey(VK_ESCAPE);
    });
    Track(TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 400, 500);
    const POINT corner = At(400, 500);
    EXPECT_EQ(seen.right, corner.x);
    EXPECT_EQ(seen.bottom, corner.y);
    Script().push_back([&] {
        seen = MenuRect();
        jux::test::PressKey(VK_ESCAPE);
    });
    Track(TPM_RETURNCMD, 30, 40);
    EXPECT_EQ(seen.left, At(30, 40).x);
    EXPECT_EQ(seen.top, At(30, 40).y);
}

// A sub-menu opens right of its parent, or left of it at the screen's right
// edge; never over the parent's item.
TEST_F(MenusTest, SubMenusOpenBesideTheParentOnTheSideWithRoom) {
    for (bool atRightEdge : {false, true}) {
        RECT parent{};
        RECT sub{};
        Keys({VK_DOWN, VK_DOWN, VK_RIGHT});  // Open, then Recent (past the separator and Grey)
        Script().push_back([&] {
            parent = MenuRect(0);
            sub = MenuRect(1);
            jux::test::PressKey(VK_ESCAPE);
            jux::test::PressKey(VK_ESCAPE);
        });
        if (atRightEdge) {
            POINT p{GetSystemMetrics(SM_CXSCREEN), 20};
            TrackPopupMenuEx(m_menu, TPM_RETURNCMD | TPM_RIGHTALIGN, p.x, p.y, m_owner, nullptr);
            EXPECT_EQ(sub.right, parent.left);
        } else {
            Track();
            EXPECT_EQ(sub.left, parent.right);
        }
        EXPECT_GT(sub.right - sub.left, 0);
    }
}

TEST_F(MenusTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_OWNERDRAW, 50, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(5000)));
    AppendMenuW(menu, MF_OWNERDRAW, 51, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(5001)));
    uint32_t hotPixel = 0;
    uint32_t coldPixel = 0;
    RECT r{};
    Script().push_back([] { jux::test::PressKey(VK_DOWN); });
    Script().push_back([&] {
        r = MenuRect();
        hotPixel = jux::test::ReadPixel(r.left + 50, r.top + 15) & 0xFFFFFF;
        coldPixel = jux::test::ReadPixel(r.left + 50, r.top + 45) & 0xFFFFFF;
        jux::test::PressKey(VK_RETURN);
    });
    POINT p = At(10, 10);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, p.x, p.y, 0, m_owner, nullptr), 50);
    std::vector<int> measured;
    for (const Note& n : Notes()) {
        if (n.msg == WM_MEASUREITEM) {
            measured.push_back(n.code);
        }
    }
    EXPECT_EQ(measured, (std::vector<int>{5000, 5001}));  // each item's data
    EXPECT_EQ(r.bottom - r.top, 62);                      // two 30-pixel items and the frame
    EXPECT_EQ(hotPixel, 0x00FF00u);
    EXPECT_EQ(coldPixel, 0x0000FFu);
    bool drewSelected = false;
    for (int state : DrawStates(50)) {
        drewSelected = drewSelected || (state & ODS_SELECTED);
    }
    EXPECT_TRUE(drewSelected);
    DestroyMenu(menu);
}

// A menu taller than the room below the title bar: forty owner-drawn items
// of 30 pixels (green when selected, blue otherwise) behind scroll arrows.
class TallMenuTest : public MenusTest {
protected:
    static constexpr int kFirst = 100;
    static constexpr int kCount = 40;
    void SetUp() override {
        MenusTest::SetUp();
        m_tall = CreatePopupMenu();
        for (int i = 0; i < kCount; ++i) {
            AppendMenuW(m_tall, MF_OWNERDRAW, static_cast<UINT_PTR>(kFirst + i),
                        reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(i + 1)));
        }
    }
    void TearDown() override {
        DestroyMenu(m_tall);
        MenusTest::TearDown();
    }
    UINT TrackTall() {
        POINT p = At(10, 10);
        return static_cast<UINT>(TrackPopupMenuEx(m_tall, TPM_RETURNCMD, p.x, p.y, m_owner, nullptr));
    }
    // Screen rows of the menu's middle column in that colour, top to bottom.
    static std::vector<int> RowsOf(uint32_t colour) {
        const RECT r = MenuRect();
        std::vector<int> rows;
        for (int y = r.top; y < r.bottom; ++y) {
            if ((jux::test::ReadPixel((r.left + r.right) / 2, y) & 0xFFFFFF) == colour) {
                rows.push_back(y);
            }
        }
        return rows;
    }
    // Taps the lowest item in view.
    static void TapLowestItem() {
        const std::vector<int> blue = RowsOf(0x0000FF);
        const RECT r = MenuRect();
        ASSERT_FALSE(blue.empty());
        jux::test::Tap((r.left + r.right) / 2, blue.back() - 5);
    }
    static void TapBottomArrow() {
        const RECT r = MenuRect();
        jux::test::Tap((r.left + r.right) / 2, r.bottom - 3);
    }
    HMENU m_tall = nullptr;
};

TEST_F(TallMenuTest, FitsBelowTheTitleBarAndTheSelectionStaysInView) {
    RECT seen{};
    std::vector<int> green;
    Script().push_back([&] {
        seen = MenuRect();
        jux::test::PressKey(VK_UP);  // from nothing to the last item
    });
    Script().push_back([&] {
        green = RowsOf(0x00FF00);
        jux::test::PressKey(VK_RETURN);
    });
    EXPECT_EQ(TrackTall(), static_cast<UINT>(kFirst + kCount - 1));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_GE(seen.top, work.top);
    EXPECT_LE(seen.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_LT(seen.bottom - seen.top, kCount * 30);
    // The whole selected item shows, in one band inside the menu.
    ASSERT_EQ(green.size(), 30u);
    EXPECT_EQ(green.back() - green.front(), 29);
    EXPECT_LT(green.back(), seen.bottom);

    // Down from there wraps to the first item, which comes back into view.
    Keys({VK_UP, VK_DOWN});
    Script().push_back([&] {
        green = RowsOf(0x00FF00);
        jux::test::PressKey(VK_RETURN);
    });
    EXPECT_EQ(TrackTall(), static_cast<UINT>(kFirst));
    ASSERT_EQ(green.size(), 30u);
    EXPECT_GT(green.front(), seen.top);
}

TEST_F(TallMenuTest, ArrowsAndTheWheelScrollItemsIntoReachOfTheStylus) {
    // Unscrolled, the lowest item in view is the one the arrow brings next.
    Script().push_back([] { TapLowestItem(); });
    const UINT lowest = TrackTall();
    ASSERT_GT(lowest, static_cast<UINT>(kFirst));
    ASSERT_LT(lowest, static_cast<UINT>(kFirst + kCount - 1));
    Script().push_back([] { TapBottomArrow(); });
    Script().push_back([] { TapLowestItem(); });
    EXPECT_EQ(TrackTall(), lowest + 1);
    // Enough taps reach the last item; the arrow stops there.
    for (int i = 0; i < kCount + 5; ++i) {
        Script().push_back([] { TapBottomArrow(); });
    }
    Script().push_back([] { TapLowestItem(); });
    EXPECT_EQ(TrackTall(), static_cast<UINT>(kFirst + kCount - 1));
    // The wheel turned towards the user scrolls down, away from the user up.
    Script().push_back([] {
        const RECT r = MenuRect();
        jux::test::Wheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, -3);
    });
    Script().push_back([] { TapLowestItem(); });
    EXPECT_EQ(TrackTall(), lowest + 3);
    Script().push_back([] {
        const RECT r = MenuRect();
        jux::test::Wheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, -3);
    });
    Script().push_back([] {
        const RECT r = MenuRect();
        jux::test::Wheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
    });
    Script().push_back([] { TapLowestItem(); });
    EXPECT_EQ(TrackTall(), lowest + 2);
    // An arrow held down goes on scrolling until the stylus lifts.
    Script().push_back([] {
        const RECT r = MenuRect();
        jux::test::StylusDown((r.left + r.right) / 2, r.bottom - 3);
    });
    for (int i = 0; i < 6; ++i) {
        Script().push_back([] {});  // each repeat of the arrow idles the menu again
    }
    Script().push_back([] {
        const RECT r = MenuRect();
        jux::test::StylusUp((r.left + r.right) / 2, r.bottom - 3);
    });
    Script().push_back([] { TapLowestItem(); });
    EXPECT_GE(TrackTall(), lowest + 4);
}

// A plain item's whole text shows between the check mark's square and the
// sub-menu arrow's, for the longest item too.
TEST_F(MenusTest, PlainItemsShowTheirWholeText) {
    const std::u16string text = u"\u041f\u043e\u043a\u0430\u0437\u0430\u0442\u044c \u0432\u0441\u0435 \u0444\u0430\u0439\u043b\u044b";
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 60, u"Open");
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 61, text.c_str());
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    RECT r{};
    int inkRight = -1;
    Script().push_back([&] {
        r = MenuRect();
        const uint32_t ground = jux::test::ReadPixel(r.right - 2, r.bottom - 3);
        // The second row's ink: the text ends right of everything else on it.
        const int height = (r.bottom - r.top - 2) / 2;
        for (int y = r.top + 1 + height; y < r.bottom - 1; ++y) {
            for (int x = r.left + 1; x < r.right - 1; ++x) {
                if (jux::test::ReadPixel(x, y) != ground) {
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        jux::test::PressKey(VK_ESCAPE);
    });
    POINT p = At(10, 10);
    TrackPopupMenuEx(menu, TPM_RETURNCMD, p.x, p.y, m_owner, nullptr);
    DestroyMenu(menu);
    const int height = (r.bottom - r.top - 2) / 2;
    // The text starts one square in; its last letter reaches near its end.
    EXPECT_GE(inkRight, r.left + 1 + height + size.cx - 3) << "menu " << r.left << ".." << r.right;
}

}  // namespace
