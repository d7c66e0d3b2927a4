// The extended-status picker driven through the headless screen: opened from
// the account's menu callback, moved by keys and taps, closed by its soft keys.
#include <string>

#include "CLocalization.h"
#include "CMenuItemInfo.h"
#include "CVupTexts.h"
#include "CXStatusPictureList.h"
#include "HIDPI.h"
#include "IVupTextSource.h"
#include "ServiceGuids.h"
#include "VupResourceIds.h"
#include "XStatusPicker.h"
#include "WindowTestSupport.h"
#include "XStatusPickerTestSupport.h"
#include "jux/TestScreen.h"

using namespace XStatusTest;

namespace {

constexpr int kFirstImage = 500;  // the engine's image array holds 500 + position

std::u16string Str(const CJuxString& s) { return static_cast<const WCHAR*>(s); }

std::u16string WindowText(HWND hwnd) {
    WCHAR buffer[256] = {};
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

// A COLORREF keeps red in its low byte, while the pixels read back carry it above green and blue:
// RGB(226, 236, 250) becomes 0xFFE2ECFA.
uint32_t Argb(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Lets a language pack serve as the source of the plug-in's texts. It holds a reference, so the
// pack must outlive it.
class PackTexts : public IVupTextSource {
public:
    explicit PackTexts(CLocalization& pack) : m_pack(pack) {}
    bool GetString(int id, CJuxString& out) override { return m_pack.GetString(id, out); }

private:
    CLocalization& m_pack;
};

// Joins one account, host and image service for each test, with the account's own address as its
// menu key. The host and the text source are process-wide settings, so TearDown clears them for
// the next test.
class XStatusPickerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetUpScreen(); }

    void SetUp() override {
        // The picker casts the client straight back to CImageService*, so that is the type
        // registered here.
        m_clientId = m_services.RegisterClient(AppearanceGuid, static_cast<CImageService*>(&m_images));
        m_host.services = &m_services;
        // 73 entries reach position 72, the picture of status 35. Status k has the value 537 + k,
        // so status 5 is drawn from 542.
        for (int position = 0; position < 73; ++position) {
            m_host.images.Append(kFirstImage + position);
        }
        m_host.accounts[&m_account] = &m_account;
        XStatusPicker::SetHost(&m_host);
    }

    void TearDown() override {
        XStatusPicker::SetHost(nullptr);
        CVupTexts::SetSource(nullptr);
        m_services.UnregisterClient(m_clientId);
        jux::test::RunUntilIdle();
    }

    // Rows start at status 1: number 5 fills row 4.
    void SetTexts(int number, const char16_t* name, const char16_t* description) {
        m_account.list.SetText(static_cast<unsigned>(number - 1), name, description);
    }

    // Reads the account's own list, so it shows what was stored on OK and not the copy the dialog
    // works on.
    std::pair<std::u16string, std::u16string> Texts(int number) const {
        CJuxString name, description;
        m_account.list.GetText(static_cast<unsigned>(number - 1), name, description);
        return {Str(name), Str(description)};
    }

    // Screen rectangles of the cells as the last paint of the grid drew them.
    std::vector<RECT> Cells(const Picker& picker) const {
        std::vector<RECT> cells;
        const auto& drawn = m_images.drawn;
        if (drawn.size() < XStatusPicker::PictureCount) {
            return cells;
        }
        // Relies on a paint drawing all 36 cells in number order, those scrolled out of view
        // included; after two paints the entries 36 to 71 are taken. The logged rectangles are in
        // grid coordinates, while taps and pixel reads use the screen's.
        for (size_t i = drawn.size() - XStatusPicker::PictureCount; i < drawn.size(); ++i) {
            RECT r = drawn[i].rect;
            MapWindowPoints(picker.grid, nullptr, reinterpret_cast<POINT*>(&r), 2);
            cells.push_back(r);
        }
        return cells;
    }

    std::vector<unsigned> DrawnIndices() const {
        std::vector<unsigned> out;
        const auto& drawn = m_images.drawn;
        for (size_t i = drawn.size() >= 36 ? drawn.size() - 36 : 0; i < drawn.size(); ++i) {
            out.push_back(drawn[i].index);
        }
        return out;
    }

    // Finds the cell anew from the last paint, as a scroll may have moved it. A failed ASSERT
    // leaves only this helper, and the script goes on.
    void TapCell(const Picker& picker, int number) {
        const std::vector<RECT> cells = Cells(picker);
        ASSERT_EQ(cells.size(), 36u);
        const RECT& r = cells[static_cast<size_t>(number)];
        jux::test::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        jux::test::RunUntilIdle();
    }

    // F1 is the left soft key, OK, and F2 the right one, Cancel. A script ends with one of them,
    // because RunPicker returns only once the dialog has closed.
    static void Press(UINT key) {
        jux::test::PressKey(key);
        jux::test::RunUntilIdle();
    }

    Services::CServicesManager m_services;
    FakeImageService m_images;
    FakeHost m_host;
    FakeAccount m_account;
    int m_clientId = 0;
};

// Statuses 1 and 5 both have texts, so the edits must follow the account's number to row 4. The
// script cancels, which leaves both call logs empty.
TEST_F(XStatusPickerTest, OpensFullScreenOnTheCurrentPictureWithItsTexts) {
    m_account.number = 5;
    SetTexts(5, u"Beer", u"Friday night");
    SetTexts(1, u"Angry", u"Grr");
    const bool ran = RunPicker(&m_account, [&](Picker& p) {
        RECT work{}, rect{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        GetWindowRect(p.dialog, &rect);
        EXPECT_EQ(rect.left, work.left);
        EXPECT_EQ(rect.top, work.top);
        EXPECT_EQ(rect.right, work.right);

        // Built-in English without a language pack; no soft-key text without one.
        EXPECT_EQ(WindowText(p.dialog), u"Status picture");
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME_LABEL), u"Name");
        EXPECT_EQ(p.Text(IDC_XSTATUS_DESC_LABEL), u"Description");
        EXPECT_EQ(p.SoftKey(0), u"???");
        EXPECT_EQ(p.SoftKey(1), u"???");

        EXPECT_EQ(p.object->GetCurrent(), 5);
        EXPECT_EQ(p.object->GetPictureList()->GetSelectImage(), 5);
        EXPECT_EQ(GetFocus(), p.grid);
        EXPECT_TRUE(p.Enabled(IDC_XSTATUS_NAME));
        EXPECT_TRUE(p.Enabled(IDC_XSTATUS_DESC));
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME), u"Beer");
        EXPECT_EQ(p.Text(IDC_XSTATUS_DESC), u"Friday night");

        // Every picture is drawn from the engine's positions 37 to 72, in a
        // grid below the edits, both inside the screen; the rows in view show
        // their pictures, the current one among them.
        std::vector<unsigned> expected;
        // The values 537 to 572, in the order of the status numbers.
        for (int number = 0; number < 36; ++number) {
            expected.push_back(static_cast<unsigned>(kFirstImage + 37 + number));
        }
        EXPECT_EQ(DrawnIndices(), expected);
        RECT grid{}, name{}, edit{};
        GetClientRect(p.grid, &grid);
        MapWindowPoints(p.grid, nullptr, reinterpret_cast<POINT*>(&grid), 2);
        GetWindowRect(p.Item(IDC_XSTATUS_NAME), &name);
        GetWindowRect(p.Item(IDC_XSTATUS_DESC), &edit);
        EXPECT_GE(grid.top, edit.bottom);
        EXPECT_LE(name.right, work.right);
        EXPECT_LE(edit.right, work.right);
        const std::vector<RECT> cells = Cells(p);
        ASSERT_EQ(cells.size(), 36u);
        int inView = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const RECT& c = cells[i];
            EXPECT_TRUE(c.left >= grid.left && c.right <= grid.right) << "cell " << i;
            // A cell cut off by the grid's edge cannot be checked by its centre pixel, which may
            // lie outside the visible part.
            if (c.top < grid.top || c.bottom > grid.bottom) {
                continue;
            }
            ++inView;
            EXPECT_EQ(jux::test::ReadPixel((c.left + c.right) / 2, (c.top + c.bottom) / 2),
                      Argb(FakeImageService::ColorOf(static_cast<unsigned>(kFirstImage + 37 + i))))
                << "cell " << i;
        }
        // Up to six cells may be scrolled out or cut off on a low screen.
        EXPECT_GE(inView, 30);
        EXPECT_TRUE(cells[5].top >= grid.top && cells[5].bottom <= grid.bottom);
        // The selection frame, and the skin's background around the cells.
        EXPECT_EQ(jux::test::ReadPixel(cells[5].left - 1, cells[5].top - 1), Argb(GetSysColor(COLOR_HIGHLIGHT)));
        // This point lies in the gap right of cell 0, which is not selected, so no frame covers
        // the background brush.
        EXPECT_EQ(jux::test::ReadPixel(cells[0].right + 1, (cells[0].top + cells[0].bottom) / 2),
                  Argb(FakeImageService::Background));

        // The dpi in the name keeps runs at different densities from overwriting each other's
        // picture.
        const std::string shot = "xstatus_picker_" + std::to_string(g_HIDPI_LogPixelsX) + "dpi.png";
        EXPECT_TRUE(jux::test::SaveScreenshot(shot.c_str()));
        Press(VK_F2);
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(m_account.setNumbers.empty());
    EXPECT_TRUE(m_account.setRows.empty());
}

TEST_F(XStatusPickerTest, TextsComeFromThePluginsLanguagePack) {
    CLocalization pack(CJuxString(JUX_VUP_LANGS, 65001), u"Vup_");
    ASSERT_TRUE(pack.ChangeLang(u"Russian"));
    PackTexts texts(pack);
    // Has to precede the opening, as the dialog fetches its title and labels while it initialises.
    CVupTexts::SetSource(&texts);
    const bool ran = RunPicker(&m_account, [&](Picker& p) {
        EXPECT_EQ(WindowText(p.dialog), u"Картинка статуса");
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME_LABEL), u"Название");
        EXPECT_EQ(p.Text(IDC_XSTATUS_DESC_LABEL), u"Описание");
        EXPECT_EQ(p.SoftKey(0), u"ОК");
        EXPECT_EQ(p.SoftKey(1), u"Отмена");
        Press(VK_F1);
    });
    ASSERT_TRUE(ran);
    // OK stores the number even when it has not changed; the account starts at 0.
    EXPECT_EQ(m_account.setNumbers, std::vector<int>{0});
}

// Arrow keys keep the focus on the grid; Enter and taps go on to the title. Only the texts
// of the picture selected at OK are stored, and only for that picture.
TEST_F(XStatusPickerTest, KeysAndTapsMoveTheSelectionAndOkStoresTheChoice) {
    m_account.number = 5;
    SetTexts(5, u"Beer", u"Cold");
    SetTexts(6, u"Thinking", u"Hmm");
    const bool ran = RunPicker(&m_account, [&](Picker& p) {
        // Asked of the grid, so the steps down and up hold for whatever number of columns it has.
        const int columns = p.object->GetPictureList()->GetColumns();
        ASSERT_GT(columns, 1);

        Press(VK_RIGHT);
        EXPECT_EQ(p.object->GetCurrent(), 6);
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME), u"Thinking");
        EXPECT_EQ(p.Text(IDC_XSTATUS_DESC), u"Hmm");
        EXPECT_EQ(GetFocus(), p.grid);

        Press(VK_DOWN);
        EXPECT_EQ(p.object->GetCurrent(), 6 + columns);
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME), u"");
        // This status has a row with empty texts, so its edits stay enabled, unlike those of
        // picture 0.
        EXPECT_TRUE(p.Enabled(IDC_XSTATUS_NAME));
        Press(VK_UP);
        EXPECT_EQ(p.object->GetCurrent(), 6);
        Press(VK_RETURN);  // on a picture: on to its title, the dialog stays
        EXPECT_TRUE(IsWindow(p.dialog));
        EXPECT_EQ(GetFocus(), p.Item(IDC_XSTATUS_NAME));
        EXPECT_EQ(p.object->GetCurrent(), 6);

        TapCell(p, 7);
        EXPECT_EQ(p.object->GetCurrent(), 7);
        EXPECT_EQ(p.object->GetPictureList()->GetSelectImage(), 7);
        EXPECT_EQ(GetFocus(), p.Item(IDC_XSTATUS_NAME));
        // Lands in the title, where the tap has put the focus.
        jux::test::TypeText(u"Lunch");
        jux::test::RunUntilIdle();
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME), u"Lunch");

        // Away and back: what was typed is gone.
        TapCell(p, 6);
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME), u"Thinking");
        // "Lunch" was never written to the dialog's list, since that happens only on OK, so coming
        // back refills the edit with the empty stored title.
        TapCell(p, 7);
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME), u"");

        jux::test::TypeText(u"Tea");
        SetFocus(p.Item(IDC_XSTATUS_DESC));
        jux::test::TypeText(u"Green");
        jux::test::RunUntilIdle();
        Press(VK_F1);
    });
    ASSERT_TRUE(ran);
    // Passing over 6 and typing "Lunch" leave no trace: one number is stored, and one row, 6,
    // which belongs to status 7.
    EXPECT_EQ(m_account.setNumbers, std::vector<int>{7});
    EXPECT_EQ(m_account.setRows, std::vector<unsigned>{6});
    EXPECT_EQ(Texts(7), std::make_pair(std::u16string(u"Tea"), std::u16string(u"Green")));
    EXPECT_EQ(Texts(6), std::make_pair(std::u16string(u"Thinking"), std::u16string(u"Hmm")));
    EXPECT_EQ(Texts(5), std::make_pair(std::u16string(u"Beer"), std::u16string(u"Cold")));
}

// Picture 0 (none) has no texts: its edits are empty and disabled, a tap on
// it keeps the focus on the grid, and OK hands over 0 without storing texts.
TEST_F(XStatusPickerTest, PictureZeroHasNoTexts) {
    m_account.number = 3;
    SetTexts(3, u"Tired", u"Zzz");
    const bool ran = RunPicker(&m_account, [&](Picker& p) {
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME), u"Tired");
        Press(VK_UP);  // from the first row: the first cell
        EXPECT_EQ(p.object->GetCurrent(), 0);
        EXPECT_FALSE(p.Enabled(IDC_XSTATUS_NAME));
        EXPECT_FALSE(p.Enabled(IDC_XSTATUS_DESC));
        EXPECT_EQ(p.Text(IDC_XSTATUS_NAME), u"");
        EXPECT_EQ(p.Text(IDC_XSTATUS_DESC), u"");
        // The tap activates the cell, but the dialog moves the focus on only when the title edit
        // is enabled.
        TapCell(p, 0);
        EXPECT_EQ(GetFocus(), p.grid);
        Press(VK_F1);
    });
    ASSERT_TRUE(ran);
    // The number 0 is stored by itself: it has no row, so the step that writes texts is skipped.
    EXPECT_EQ(m_account.setNumbers, std::vector<int>{0});
    EXPECT_TRUE(m_account.setRows.empty());
    EXPECT_EQ(Texts(3), std::make_pair(std::u16string(u"Tired"), std::u16string(u"Zzz")));
}

// Opened from the account's status-menu item, as the menu window calls it.
TEST_F(XStatusPickerTest, CancelKeepsNumberAndTextsAfterChanges) {
    m_account.number = 2;
    SetTexts(2, u"Duck", u"Quack");
    SetTexts(3, u"Tired", u"Zzz");
    // The item carries the callback as a plain pointer and the account key in param; the 7 passed
    // below is an owner id, which the callback ignores.
    CMenuItemInfo item(u"X status", reinterpret_cast<void*>(&OnXStatusMenuCommand), 0);
    item.param = reinterpret_cast<INT_PTR>(&m_account);
    const bool ran = RunPicker([&] { item.GetCallback()(7, item.param); }, [&](Picker& p) {
        TapCell(p, 3);
        // Changes the title of status 3 only in the edit; Cancel closes the dialog without reading
        // it.
        jux::test::TypeText(u"More");
        Press(VK_F2);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(m_account.number, 2);
    EXPECT_TRUE(m_account.setNumbers.empty());
    EXPECT_TRUE(m_account.setRows.empty());
    EXPECT_EQ(Texts(2), std::make_pair(std::u16string(u"Duck"), std::u16string(u"Quack")));
    EXPECT_EQ(Texts(3), std::make_pair(std::u16string(u"Tired"), std::u16string(u"Zzz")));
}

TEST_F(XStatusPickerTest, LongTextsAreCutTo255Characters) {
    m_account.number = 1;
    // 300 is well past the limit and 256 one past it. Set straight into the edits, the texts are
    // cut when OK reads them into a buffer of 255 characters and a null.
    const std::u16string name(300, u'n');
    const std::u16string description(256, u'd');
    const bool ran = RunPicker(&m_account, [&](Picker& p) {
        SetDlgItemTextW(p.dialog, IDC_XSTATUS_NAME, name.c_str());
        SetDlgItemTextW(p.dialog, IDC_XSTATUS_DESC, description.c_str());
        Press(VK_F1);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(Texts(1), std::make_pair(name.substr(0, 255), description.substr(0, 255)));
}

// A stored number outside 0 to 35 (a damaged setting) opens on picture 0.
TEST_F(XStatusPickerTest, NumberOutOfRangeStartsOnPictureZero) {
    // One below the range, the first number above it and one far above.
    for (int number : {-1, 36, 200}) {
        m_account.number = number;
        const bool ran = RunPicker(&m_account, [&](Picker& p) {
            EXPECT_EQ(p.object->GetCurrent(), 0);
            EXPECT_EQ(p.object->GetPictureList()->GetSelectImage(), 0);
            EXPECT_FALSE(p.Enabled(IDC_XSTATUS_NAME));
            Press(VK_F1);
        });
        ASSERT_TRUE(ran);
    }
    // The log runs on across the three openings; each OK replaced the bad number with 0.
    EXPECT_EQ(m_account.setNumbers, (std::vector<int>{0, 0, 0}));
}

TEST_F(XStatusPickerTest, PicturesPastTheEndOfTheImageArrayUseItsLastImage) {
    m_host.images.RemoveAll();
    // Positions 0 to 49 only: status 12 gets the last entry, 549, and the statuses 13 to 35 repeat
    // it, since 37 + 13 = 50 is past the end.
    for (int position = 0; position < 50; ++position) {
        m_host.images.Append(kFirstImage + position);
    }
    const bool ran = RunPicker(&m_account, [&](Picker&) { Press(VK_F2); });
    ASSERT_TRUE(ran);
    std::vector<unsigned> expected;
    for (int number = 0; number < 36; ++number) {
        expected.push_back(static_cast<unsigned>(kFirstImage + std::min(37 + number, 49)));
    }
    EXPECT_EQ(DrawnIndices(), expected);
}

TEST_F(XStatusPickerTest, WithoutTheAppearanceServiceTheCellsStayEmpty) {
    m_services.UnregisterClient(m_clientId);
    m_account.number = 4;
    const bool ran = RunPicker(&m_account, [&](Picker& p) {
        // Selection and storing do not depend on the pictures: Right still goes from 4 to 5.
        Press(VK_RIGHT);
        Press(VK_F1);
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(m_images.drawn.empty());
    EXPECT_EQ(m_account.setNumbers, std::vector<int>{5});
}

TEST_F(XStatusPickerTest, UnknownAccountOpensNothing) {
    // Its address is a key the host does not know.
    int other = 0;
    EXPECT_FALSE(RunPicker(&other, [](Picker&) { ADD_FAILURE() << "a picker opened"; }));
    // Without a host even a known key opens nothing.
    XStatusPicker::SetHost(nullptr);
    EXPECT_FALSE(RunPicker(&m_account, [](Picker&) { ADD_FAILURE() << "a picker opened"; }));
    EXPECT_TRUE(m_account.setNumbers.empty());
}

}  // namespace
