/*
 * Runs real modal dialogs and checks them from inside their own message loop. Since DoModal blocks
 * until the dialog ends, each test stores a script in the dialog beforehand. Initialisation posts
 * a private message, the loop dispatches it, and its handler runs the script, which inspects the
 * window and closes it or posts the close. What the overrides recorded on the way, and the value
 * DoModal returned, are checked inside the script or after the loop has ended.
 */
#include <functional>
#include <string>
#include <vector>

#include "CJuxModalDialog.h"
#include "SoftKeyText.h"
#include "WindowTestSupport.h"


namespace {

constexpr UINT kRunScript = WM_APP + 1;
constexpr int kDialog = 100;
constexpr int kTwoKeys = 200;
constexpr int kOneKey = 300;

// Dialog driven by a script and fed from public fields. The fields must be set before DoModal,
// because the base class reads them through the overrides while the dialog opens and paints.
class TestDialog : public CJuxModalDialog {
public:
    explicit TestDialog(HWND parent, int menu = kTwoKeys, int dialog = kDialog,
                        HINSTANCE module = GetModuleHandleW(nullptr))
        : CJuxModalDialog(module, parent, dialog, menu, 0) {}

    std::function<void(TestDialog&)> script;
    // The save argument of each DoDataExchange call, in order: 0 when the dialog loads its data, 1
    // when it stores.
    std::vector<int> exchanges;
    // What a storing exchange reports; 0 makes it fail and so keeps the dialog open on OK.
    int storeResult = 1;
    HBRUSH background = nullptr;
    std::vector<std::u16string> captions;  // per key; empty: none
    // Object type of the DC last handed to OnPaint; stays 0 until the first paint.
    DWORD paintDcType = 0;

    using CJuxModalDialog::SetSoftKeys;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRunScript) {
            script(*this);
            return 1;
        }
        return CJuxModalDialog::DialogProc(hwnd, message, wParam, lParam);
    }
    void OnInitDialog() override {
        CJuxModalDialog::OnInitDialog();
        // Posted rather than sent, so the script runs from the modal loop after initialisation has
        // returned. A sent message would run it in the middle of the set-up.
        PostMessageW(GetHwnd(), kRunScript, 0, 0);
    }
    int DoDataExchange(int save) override {
        exchanges.push_back(save);
        return save ? storeResult : 1;
    }
    void OnPaint(HDC dc) override { paintDcType = GetObjectType(dc); }
    int GetSoftKeyCap(int key, CJuxString& caption) override {
        // A key past the end of the list and a key with an empty entry both report 0, that is, no
        // caption, and leave the output untouched.
        if (key >= static_cast<int>(captions.size()) || captions[key].empty()) {
            return 0;
        }
        caption = CJuxString(captions[key].c_str());
        return 1;
    }
    HBRUSH GetBkBrush() override { return background ? background : CJuxModalDialog::GetBkBrush(); }
};

class ModalDialog : public ParentWindowTest {};

TEST_F(ModalDialog, OkClosesOnlyWhenStoringSucceeds) {
    for (int stores : {1, 0}) {
        TestDialog dialog(m_parent);
        dialog.storeResult = stores;
        dialog.script = [&](TestDialog& d) {
            int ended = d.EndDialog(IDOK);
            EXPECT_EQ(ended, stores);
            if (!ended) {
                // Still running: the next close decides, and Cancel never stores.
                EXPECT_TRUE(IsWindowVisible(d.GetHwnd()));
                EXPECT_EQ(d.EndDialog(IDCANCEL), 1);
            }
        };
        EXPECT_EQ(dialog.DoModal(), stores ? IDOK : IDCANCEL);
        // The list is the same in both rounds: 0 on opening and 1 from the OK attempt. In the
        // failing round the Cancel that follows must not add another entry.
        EXPECT_EQ(dialog.exchanges, (std::vector<int>{0, 1})) << "stores " << stores;
        EXPECT_EQ(dialog.GetHwnd(), nullptr);
    }
}

TEST_F(ModalDialog, CloseCancelsWithoutStoring) {
    TestDialog dialog(m_parent);
    dialog.script = [](TestDialog& d) { PostMessageW(d.GetHwnd(), WM_CLOSE, 0, 0); };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.exchanges, std::vector<int>{0});
}

TEST_F(ModalDialog, MissingTemplateFailsAtOnce) {
    TestDialog dialog(m_parent, kTwoKeys, 999);
    // The failure comes back as -1, which differs from IDOK and IDCANCEL, and no data exchange has
    // taken place by then.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(dialog.exchanges.empty());
}

// A pattern background continues from the dialog into its static control.
TEST_F(ModalDialog, FullScreenDoubleBufferedWithAlignedBackground) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Sides of 3 and 2 with six different colours make a shift of one pixel in either direction
    // visible.
    HBITMAP tile = CreateCompatibleBitmap(screen, 3, 2);
    HGDIOBJ old = SelectObject(mem, tile);
    const COLORREF colors[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                   {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            SetPixel(mem, x, y, colors[y][x]);
        }
    }
    // The tile has to leave the DC before the DC is deleted and the tile becomes a brush pattern.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    HBRUSH brush = CreatePatternBrush(tile);

    TestDialog dialog(m_parent);
    dialog.background = brush;
    dialog.script = [&](TestDialog& d) {
        // Lets the pending paint messages through first; the DC type and the screen pixels read
        // below depend on them.
        jux::test::RunUntilIdle();
        RECT work{}, rect{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        GetWindowRect(d.GetHwnd(), &rect);
        EXPECT_EQ(rect.left, work.left);
        EXPECT_EQ(rect.top, work.top);
        EXPECT_EQ(rect.right, work.right);
        // A memory DC shows that OnPaint draws into an off-screen buffer and not straight into the
        // window.
        EXPECT_EQ(dialog.paintDcType, static_cast<DWORD>(OBJ_MEMDC));

        HWND label = GetDlgItem(d.GetHwnd(), 1001);
        RECT labelRect{};
        GetWindowRect(label, &labelRect);
        // Just left of the label's right edge (past its short text) and just beyond it.
        for (int x : {static_cast<int>(labelRect.right) - 3, static_cast<int>(labelRect.right) + 2}) {
            int y = labelRect.top + 1;
            // The pattern is expected to be anchored at the screen's origin. Screen point (100,
            // 51), for example, has 51 % 2 = 1 and 100 % 3 = 1, which gives colors[1][1].
            COLORREF c = colors[y % 2][x % 3];
            // COLORREF keeps red in its lowest byte, so the channels are put together again in
            // ARGB order with full alpha.
            uint32_t argb = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            EXPECT_EQ(jux::test::ReadPixel(x, y), argb) << x << "," << y;
        }
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The dialog paints with this brush, so it can go only after DoModal has returned.
    DeleteObject(brush);
    DeleteObject(tile);
}

TEST_F(ModalDialog, SoftKeysShowCaptionsOrQuestionMarks) {
    const struct {
        int menu;
        std::vector<std::u16string> captions;
        std::u16string left, right;
    } cases[] = {
        {kTwoKeys, {}, u"???", u"???"},
        {kTwoKeys, {u"Save", u""}, u"Save", u"???"},
        {kTwoKeys, {u"Save", u"Back"}, u"Save", u"Back"},
        {kOneKey, {}, u"???", u"<none>"},
    };
    for (const auto& c : cases) {
        TestDialog dialog(m_parent, c.menu);
        dialog.captions = c.captions;
        dialog.script = [&](TestDialog& d) {
            ASSERT_TRUE(d.GetMenuBar());
            EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), c.left);
            EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 1), c.right);
            d.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

TEST_F(ModalDialog, LanguageChangeRelabelsTheSoftKeys) {
    TestDialog dialog(m_parent);
    dialog.captions = {u"Save", u"Back"};
    dialog.script = [](TestDialog& d) {
        d.captions = {u"Uložit", u"Zpět"};
        // Sent, so the handler has finished and asked for the new captions before the next line
        // reads the keys.
        SendMessageW(d.GetHwnd(), WM_LANG_CHANGED, 0, 0);
        EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"Uložit");
        EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 1), u"Zpět");
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The same ids in a plug-in give the plug-in's dialog and soft keys.
TEST_F(ModalDialog, TemplateAndMenuComeFromTheGivenModule) {
    std::string path = JUX_TEST_PLUGIN;
    // Widens the path byte by byte, which holds for ASCII paths only.
    HMODULE plugin = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_TRUE(plugin);
    for (HMODULE module : {static_cast<HMODULE>(GetModuleHandleW(nullptr)), plugin}) {
        bool fromPlugin = module == plugin;
        TestDialog dialog(m_parent, kTwoKeys, kDialog, module);
        dialog.script = [&](TestDialog& d) {
            WCHAR text[64] = {};
            GetDlgItemTextW(d.GetHwnd(), 1001, text, 64);
            EXPECT_EQ(std::u16string(text), fromPlugin ? u"From the plug-in" : u"Name");
            EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"???");
            EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 1), fromPlugin ? u"<none>" : u"???");
            d.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // Must come after the loop, since the last dialog takes its template and menu from this
    // module.
    FreeLibrary(plugin);
}

}  // namespace
