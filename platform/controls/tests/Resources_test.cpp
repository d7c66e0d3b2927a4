// Resources found per module: the program's and a plug-in's, with the same ids.
#include <cstring>

#include "ControlTest.h"

namespace {

// Each test runs with the plug-in loaded beside the program, so one id can be asked of both.
// TearDown lets the base fixture finish first and frees the module last, so its resources stay
// mapped until then.
class ResourcesTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_module = LoadLibraryW(Wide(JUX_TEST_MODULE).c_str());
        // A fatal failure here keeps the test body from running. Without it a null m_module would
        // stand for the program, and lookups would answer from the wrong resources.
        ASSERT_TRUE(m_module);
    }
    void TearDown() override {
        ControlTest::TearDown();
        FreeLibrary(m_module);
    }
    // Widens one byte to one UTF-16 unit, so the path has to be plain ASCII.
    static std::u16string Wide(const char* s) { return std::u16string(s, s + std::strlen(s)); }
    HMODULE m_module = nullptr;
};

// Builds the result from the returned count, not from a terminator. A missing id gives 0 and so an
// empty string, which is how the tests below show that a string is absent. The buffer holds at
// most 63 characters and the terminator.
std::u16string String(HINSTANCE module, UINT id) {
    WCHAR buffer[64];
    const int n = LoadStringW(module, id, buffer, 64);
    return std::u16string(buffer, static_cast<size_t>(n));
}

TEST_F(ResourcesTest, StringsAreLookedUpInTheirOwnModule) {
    HINSTANCE program = GetModuleHandleW(nullptr);
    EXPECT_EQ(String(program, IDS_HELLO), u"Hello from the program");
    EXPECT_EQ(String(nullptr, IDS_HELLO), u"Hello from the program");
    EXPECT_EQ(String(m_module, IDS_HELLO), u"Hello from the module");
    EXPECT_EQ(String(program, IDS_ONLY_PROGRAM), u"Only \"here\"\u00e9");
    // An id known only to the other module comes back empty: there is no falling back from one
    // module to another, in either direction.
    EXPECT_EQ(String(m_module, IDS_ONLY_PROGRAM), u"");
    EXPECT_EQ(String(program, IDS_ONLY_MODULE), u"");

    // Six units leave room for five characters and the terminator, so the text is cut to "Hello"
    // and the count is what was copied, not the full 22.
    WCHAR small[6];
    EXPECT_EQ(LoadStringW(program, IDS_HELLO, small, 6), 5);
    EXPECT_EQ(std::u16string(small), u"Hello");
    // With a buffer size of 0, LoadStringW stores a pointer to the resource's own text in the
    // variable instead of copying. That text need not end in a null, so the returned length, 22,
    // has to go along with it.
    const WCHAR* direct = nullptr;
    EXPECT_EQ(LoadStringW(program, IDS_HELLO, reinterpret_cast<LPWSTR>(&direct), 0), 22);
    EXPECT_EQ(std::u16string(direct, 22), u"Hello from the program");
}

TEST_F(ResourcesTest, TheSameDialogIdMakesEachModulesOwnPage) {
    HWND mine = CreateDialogParamW(nullptr, MAKEINTRESOURCE(IDD_PAGE), m_owner, RecordingDialogProc, 0);
    HWND theirs = CreateDialogParamW(m_module, MAKEINTRESOURCE(IDD_PAGE), m_owner, RecordingDialogProc, 0);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(TextOf(GetDlgItem(mine, IDC_LABEL)), u"Program page");
    EXPECT_EQ(TextOf(GetDlgItem(theirs, IDC_LABEL)), u"Module page");
    // IDC_NAME is only on the plug-in's page, so this pair shows that the two pages differ in
    // their controls and not just in the label.
    EXPECT_EQ(GetDlgItem(mine, IDC_NAME), nullptr);
    EXPECT_NE(GetDlgItem(theirs, IDC_NAME), nullptr);
    EXPECT_EQ(GetParent(mine), m_owner);  // a child page lives in its parent
    // The program has a form under this id, but asking the plug-in for it must fail instead of
    // finding the program's.
    EXPECT_EQ(CreateDialogParamW(m_module, MAKEINTRESOURCE(IDD_FORM), m_owner, RecordingDialogProc, 0), nullptr);
}

TEST_F(ResourcesTest, TabWalksIntoAPageFromAnotherModule) {
    HWND form = CreateDialogParamW(nullptr, MAKEINTRESOURCE(IDD_FORM), m_owner, RecordingDialogProc, 0);
    ASSERT_TRUE(form);
    HWND page = CreateDialogParamW(m_module, MAKEINTRESOURCE(IDD_PAGE), form, RecordingDialogProc, 0);
    ASSERT_TRUE(page);
    // Both windows have to be visible before the walk, because hidden ones are passed over, as the
    // end of the test shows.
    ShowWindow(form, SW_SHOW);
    ShowWindow(page, SW_SHOW);
    jux::test::RunUntilIdle();
    HWND pageEdit = GetDlgItem(page, IDC_NAME);
    HWND formEdit = GetDlgItem(form, IDC_NAME);
    // The ring is Cancel, the page's edit, the form's edit, then on round. The page itself is no
    // stop: the search goes down into it. TRUE walks the same ring backwards, from the form's edit
    // to the page's.
    EXPECT_EQ(GetNextDlgTabItem(form, GetDlgItem(form, IDCANCEL), FALSE), pageEdit);
    EXPECT_EQ(GetNextDlgTabItem(form, pageEdit, FALSE), formEdit);
    EXPECT_EQ(GetNextDlgTabItem(form, formEdit, TRUE), pageEdit);
    SetFocus(GetDlgItem(form, IDCANCEL));
    jux::test::PressKey(VK_TAB);
    Pump(form);
    EXPECT_EQ(GetFocus(), pageEdit);
    jux::test::TypeText(u"typed");
    Pump(form);
    EXPECT_EQ(TextOf(pageEdit), u"typed");
    ShowWindow(page, SW_HIDE);  // a hidden page is passed over
    EXPECT_EQ(GetNextDlgTabItem(form, GetDlgItem(form, IDCANCEL), FALSE), formEdit);
}

TEST_F(ResourcesTest, RawDataAndSizes) {
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCE(IDR_BAR), RT_RCDATA);
    ASSERT_TRUE(res);
    // One WORD for the id and one for the 2, then "Menu" with its terminator as five 2-byte units,
    // then a last WORD: 16 bytes. The text fills words 2 to 6, so the last value is words[7].
    ASSERT_EQ(SizeofResource(nullptr, res), 4u + 10u + 2u);
    const auto* words = static_cast<const WORD*>(LockResource(LoadResource(nullptr, res)));
    EXPECT_EQ(words[0], IDM_MAIN);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(words + 2)), u"Menu");
    EXPECT_EQ(words[7], 0x10);
    // The type is part of the key: the right id under another type finds nothing.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(IDR_BAR), RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceW(m_module, MAKEINTRESOURCE(IDR_BAR), RT_RCDATA), nullptr);
}

TEST_F(ResourcesTest, MenusFromTheirTemplate) {
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(IDM_MAIN));
    ASSERT_TRUE(menu);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(IDM_OPEN));
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    // MF_BYCOMMAND searches sub-menus as well, so an item can be asked for through the top menu
    // wherever it sits.
    EXPECT_TRUE(GetMenuState(menu, IDM_EXIT, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, IDM_HELP, MF_BYCOMMAND) & MF_CHECKED);
    WCHAR text[16];
    EXPECT_EQ(GetMenuStringW(menu, 0, text, 16, MF_BYPOSITION), 4);
    EXPECT_EQ(std::u16string(text), u"File");
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(file));  // sub-menus go with their menu
    EXPECT_EQ(LoadMenuW(m_module, MAKEINTRESOURCE(IDM_MAIN)), nullptr);
}

TEST_F(ResourcesTest, AcceleratorsTurnKeysIntoCommands) {
    HACCEL accel = LoadAcceleratorsW(nullptr, MAKEINTRESOURCE(IDA_MAIN));
    ASSERT_TRUE(accel);
    jux::test::KeyDown(VK_CONTROL);
    jux::test::PressKey(VK_F5);
    jux::test::KeyUp(VK_CONTROL);
    MSG msg;
    // Each message is offered to the accelerator table first, and one it takes must not be
    // dispatched as well, or the key would act twice. The limit of 20 ends the loop even if
    // messages keep coming.
    for (int i = 0; i < 20 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (!TranslateAcceleratorW(m_owner, accel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    jux::test::RunUntilIdle();
    // A command from an accelerator carries 1 as its notification code, where one from a menu
    // carries 0.
    EXPECT_EQ(CodesFrom(IDM_OPEN), std::vector<int>{1});
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
}

TEST_F(ResourcesTest, IconsComeFromPngData) {
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCE(IDI_RED));
    ASSERT_TRUE(icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 16);
    // GetIconInfo hands out bitmaps that belong to the caller, so both are deleted here apart from
    // the icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(LoadIconW(m_module, MAKEINTRESOURCE(IDI_RED)), nullptr);
}

}  // namespace
