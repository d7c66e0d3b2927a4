// The palette, the colour chooser and the colour-scheme editor, driven the
// way the user drives them; screenshots of each at 192 dpi.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "CAppearanceManager.h"
#include "CColorChooserDialog.h"
#include "CColorSchemeDialog.h"
#include "CFileBrowseDialog.h"
#include "CPaletteCtrl.h"
#include "CPaletteDialog.h"
#include "CommonDialogIds.h"
#include "CommonDialogTest.h"
#include "ControlHelpers.h"
#include "SoftKeyText.h"

using commondlg::Scripted;
using commondlg::SendCommand;
using commondlg::TempFolder;
using commondlg::TopWindow;
using commondlg::TypeInto;
using dialogtest::DlgItemText;
using dialogtest::Later;

namespace {

// The selected cell is static and outlives a dialog, so each test puts it back to 0 rather than
// inherit the choice of the test before.
class ColorDialogs : public dialogtest::DialogTest {
protected:
    void SetUp() override { CPaletteDialog::SetSelectedCell(0); }
};

using Colors = std::array<COLORREF, 21>;

// Reads the scheme back from the appearance manager, which lets a test tell stored colours from
// the editor's working copy.
Colors Stored(CAppearanceManager& appearance, const CJuxString& skin)
{
    Colors colors{};
    appearance.GetSkinColors(skin, colors.data());
    return colors;
}

}  // namespace

// The expected values follow a count in base 5 with red as the fastest digit and 51 per step. Pure
// red at cell 5 and pure green at cell 26 push the later cells back: cell 6 is count 5, cell 27 is
// count 25 (blue 51) and cell 126 is count 124 (204 three times). Pure blue takes the last cell.
TEST_F(ColorDialogs, PaletteCellsRunThroughFiveStepsWithPureColoursPutIn)
{
    EXPECT_EQ(CPaletteCtrl::CellColor(0), RGB(0, 0, 0));
    EXPECT_EQ(CPaletteCtrl::CellColor(1), RGB(51, 0, 0));
    EXPECT_EQ(CPaletteCtrl::CellColor(4), RGB(204, 0, 0));
    EXPECT_EQ(CPaletteCtrl::CellColor(5), RGB(255, 0, 0));
    EXPECT_EQ(CPaletteCtrl::CellColor(6), RGB(0, 51, 0));
    EXPECT_EQ(CPaletteCtrl::CellColor(26), RGB(0, 255, 0));
    EXPECT_EQ(CPaletteCtrl::CellColor(27), RGB(0, 0, 51));
    EXPECT_EQ(CPaletteCtrl::CellColor(126), RGB(204, 204, 204));
    EXPECT_EQ(CPaletteCtrl::CellColor(127), RGB(0, 0, 255));
    std::vector<COLORREF> all;
    for (int i = 0; i < CPaletteCtrl::kCells; ++i)
        all.push_back(CPaletteCtrl::CellColor(i));
    // unique only drops equal neighbours, so the colours must be sorted before it can show that
    // there are no duplicates.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());  // 128 different colours
}

TEST_F(ColorDialogs, PaletteOpensOnTheLastChosenCellAndOkConfirmsATap)
{
    MakeAppearance();
    Scripted<CPaletteDialog> first(nullptr);
    first.script = [](Scripted<CPaletteDialog>& d) {
        EXPECT_EQ(d.GetPalette()->GetSelectImage(), 0);  // black the first time
        EXPECT_EQ(DlgItemText(d.GetHwnd(), IDC_PALETTE_RED), u"0");
        EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"OK");
        EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 1), u"Cancel");
        // The grid is 8 cells wide: Right moves one cell, Down one row.
        SetFocus(*d.GetPalette());
        // From cell 0 the keys add 1 + 8 + 8 = 17. That cell is count 16 = 1 + 3 * 5, hence red 51
        // and green 153.
        for (UINT key : {VK_RIGHT, VK_DOWN, VK_DOWN}) {
            jux::test::PressKey(key);
            jux::test::RunUntilIdle();
        }
        EXPECT_EQ(CPaletteDialog::GetSelectedCell(), 17);
        EXPECT_EQ(DlgItemText(d.GetHwnd(), IDC_PALETTE_RED), u"51");
        EXPECT_EQ(DlgItemText(d.GetHwnd(), IDC_PALETTE_GREEN), u"153");
        EXPECT_TRUE(jux::test::SaveScreenshot(commondlg::Shot("palette").c_str()));
        d.Command(IDOK);
    };
    EXPECT_EQ(first.DoModal(), IDOK);
    // Read after the dialog has closed: the choice belongs to the class, not to the dialog object.
    EXPECT_EQ(CPaletteDialog::GetColor(), RGB(51, 153, 0));

    Scripted<CPaletteDialog> second(nullptr);
    second.script = [](Scripted<CPaletteDialog>& d) {
        EXPECT_EQ(d.GetPalette()->GetSelectImage(), 17);
        // A tap on the last cell selects it.
        RECT grid{};
        // The right and bottom edges lie just outside the client area, so the tap goes 4 pixels
        // inside them, into column 7 of row 15: 15 * 8 + 7 = 127. Tap takes screen coordinates.
        GetClientRect(*d.GetPalette(), &grid);
        POINT p{grid.right - 4, grid.bottom - 4};
        ClientToScreen(*d.GetPalette(), &p);
        jux::test::Tap(p.x, p.y);
        jux::test::RunUntilIdle();
        EXPECT_EQ(d.GetPalette()->GetSelectImage(), 127);
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    // The tap already changed the shared cell, and Cancel does not bring 17 back.
    EXPECT_EQ(CPaletteDialog::GetSelectedCell(), 127);
    // 300 is outside 0 to 127 and so stands for no selection.
    CPaletteDialog::SetSelectedCell(300);
    EXPECT_EQ(CPaletteDialog::GetColor(), static_cast<COLORREF>(-1));
}

TEST_F(ColorDialogs, ChooserClampsTypedNumbersFollowsTheSlidersAndTakesThePalette)
{
    MakeAppearance();
    Scripted<CColorChooserDialog> chooser(nullptr, RGB(10, 20, 30));
    chooser.script = [](Scripted<CColorChooserDialog>& d) {
        HWND dlg = d.GetHwnd();
        EXPECT_EQ(DlgItemText(dlg, IDC_CHOOSER_RED_EDIT), u"10");
        // The slider position is the channel value itself, without scaling.
        EXPECT_EQ(SendMessageW(d.Item(IDC_CHOOSER_BLUE_BAR), TBM_GETPOS, 0, 0), 30);
        EXPECT_EQ(DlgItemText(dlg, IDC_CHOOSER_PALETTE), u"Choose from palette...");

        // Typed numbers: above 255 is taken as 255 and shown so; a
        // non-number is 0.
        const struct {
            const char16_t* typed;
            int value;
            const char16_t* shown;
        } cases[] = {{u"300", 255, u"255"}, {u"999", 255, u"255"}, {u"255", 255, u"255"},
                     {u"7", 7, u"7"},       {u"x1", 0, u"0"},       {u"", 0, u"0"}};
        for (const auto& c : cases) {
            // TypeInto also sends EN_KILLFOCUS, as the number is taken over when the edit is left.
            // Edit, slider and current colour must then agree.
            TypeInto(dlg, IDC_CHOOSER_RED_EDIT, c.typed);
            EXPECT_EQ(GetRValue(d.GetCurrentColor()), c.value);
            EXPECT_EQ(SendMessageW(d.Item(IDC_CHOOSER_RED_BAR), TBM_GETPOS, 0, 0), c.value);
            EXPECT_EQ(DlgItemText(dlg, IDC_CHOOSER_RED_EDIT), c.shown);
        }
        // The last case left red at 0, so 300 is typed again. Green and blue still have their
        // opening values 20 and 30, and the static colour follows while the dialog is open.
        TypeInto(dlg, IDC_CHOOSER_RED_EDIT, u"300");
        EXPECT_EQ(CColorChooserDialog::GetColor(), RGB(255, 20, 30));  // the preview's colour

        // The green slider moved to its end.
        SetFocus(d.Item(IDC_CHOOSER_GREEN_BAR));
        jux::test::PressKey(VK_END);
        jux::test::RunUntilIdle();
        EXPECT_EQ(GetGValue(d.GetCurrentColor()), 255);
        EXPECT_EQ(DlgItemText(dlg, IDC_CHOOSER_GREEN_EDIT), u"255");
        EXPECT_TRUE(jux::test::SaveScreenshot(commondlg::Shot("color_chooser").c_str()));

        // The palette's choice replaces all three.
        CPaletteDialog::SetSelectedCell(26);
        // Arranged before the command below, which does not return until the palette has closed.
        // The answer confirms cell 26, pure green, without selecting anything itself.
        Later([] {
            HWND palette = TopWindow(u"Palette");
            EXPECT_NE(palette, nullptr);
            SendCommand(palette, IDOK);
        });
        SendCommand(dlg, IDC_CHOOSER_PALETTE, BN_CLICKED);
        EXPECT_EQ(d.GetCurrentColor(), RGB(0, 255, 0));
        EXPECT_EQ(DlgItemText(dlg, IDC_CHOOSER_RED_EDIT), u"0");
        EXPECT_EQ(SendMessageW(d.Item(IDC_CHOOSER_GREEN_BAR), TBM_GETPOS, 0, 0), 255);

        // A number typed but not yet left counts on OK.
        SetDlgItemTextW(dlg, IDC_CHOOSER_BLUE_EDIT, u"400");
        // The text was set without EN_KILLFOCUS, so OK itself has to read the edit and limit 400
        // to 255. Red 0 and green 255 come from the palette.
        d.Command(IDOK);
    };
    EXPECT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(CColorChooserDialog::GetColor(), RGB(0, 255, 255));
}

// The editor with its popup answered by the test.
class TestSchemeEditor : public CColorSchemeDialog {
public:
    using CColorSchemeDialog::CColorSchemeDialog;
    // The command id handed back as the user's choice from the popup.
    int menuAnswer = 0;
    // The command ids of the popup's items in menu order. Each popup appends to the list, so it
    // describes a single menu only while one has been opened.
    std::vector<int> menuItems;

protected:
    // Stands in for the popup, which would wait for a user: it notes the items and returns the
    // prepared answer at once.
    int TrackMenu(HMENU menu, int, int) override
    {
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            menuItems.push_back(static_cast<int>(GetMenuItemID(menu, i)));
        return menuAnswer;
    }
};

// Four sets of colours are kept apart here: the stored scheme (before), the skin's own file (own),
// the editor's copy (GetColors) and the saved file. Each step changes one of them and checks that
// the others did not follow.
TEST_F(ColorDialogs, SchemeEditorEditsACopyThatApplyStoresAndSavesAndLoadsColourFiles)
{
    MakeAppearance();
    const CJuxString skin(CAppearanceManager::DefaultSkin);
    // Also needed at the end, where it is stored again to undo the Apply.
    const Colors before = Stored(*m_appearance, skin);
    Colors own{};
    // Stops the test on failure, since the later check of "Default" would otherwise compare
    // against zeros.
    ASSERT_TRUE(CAppearanceManager::ReadSkinColors(skin, own.data()));
    TempFolder dir;
    // Only the folder matters: it makes the file browser open in the temporary folder. No file
    // "start" is created.
    CFileBrowseDialog::SetResultPath(CJuxString((dir.Wide() + u"start").c_str()));
    std::u16string saved = dir.Wide() + u"mine.ini";

    Scripted<TestSchemeEditor> editor(nullptr, skin);
    // Capturing by reference works because the script runs inside DoModal, while these locals
    // still exist.
    editor.script = [&](Scripted<TestSchemeEditor>& d) {
        HWND list = d.Item(IDC_SCHEME_LIST);
        EXPECT_EQ(ListView_GetItemCount(list), 21);
        EXPECT_EQ(GetFirstSelectedListItem(list), 0);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), d.GetColors()));
        EXPECT_EQ(DlgItemText(d.GetHwnd(), IDC_SCHEME_CHANGE_SET), u"Change set...");
        EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"Apply");
        EXPECT_TRUE(jux::test::SaveScreenshot(commondlg::Shot("color_scheme").c_str()));

        // Enter on row 3 opens the chooser; its OK changes that entry only.
        ListView_SetItemState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SetFocus(list);
        jux::test::PressKey(VK_RETURN);
        Later([] {
            HWND chooser = TopWindow(u"Color");
            ASSERT_NE(chooser, nullptr);
            TypeInto(chooser, IDC_CHOOSER_RED_EDIT, u"300");
            TypeInto(chooser, IDC_CHOOSER_GREEN_EDIT, u"1");
            TypeInto(chooser, IDC_CHOOSER_BLUE_EDIT, u"2");
            SendCommand(chooser, IDOK);
        });
        // Lets the key press, the chooser and its prepared answer run to the end, so the entry can
        // be checked right after. The typed 300 arrives as 255.
        jux::test::RunUntilIdle();
        EXPECT_EQ(d.GetColors()[3], RGB(255, 1, 2));
        EXPECT_EQ(d.GetColors()[2], before[2]);
        EXPECT_EQ(Stored(*m_appearance, skin), before);  // not stored yet

        // "Save as..." in the file browser: the typed name gets ".ini".
        d.menuAnswer = IDM_SCHEME_SAVE;
        Later([] {
            HWND browser = TopWindow(u"Files");
            ASSERT_NE(browser, nullptr);
            SetDlgItemTextW(browser, IDC_BROWSE_NAME, u"mine");
            SendCommand(browser, IDM_BROWSE_OPEN);
        });
        // Goes through the button and the popup, where TrackMenu returns the save command. The
        // later steps call RunSetCommand directly and open no popup.
        d.Command(IDC_SCHEME_CHANGE_SET, BN_CLICKED);
        EXPECT_EQ(d.menuItems, (std::vector<int>{IDM_SCHEME_DEFAULT, IDM_SCHEME_LOAD, IDM_SCHEME_SAVE}));
        Colors file{};
        // Reading the file back compares all 21 entries, not just the edited one.
        EXPECT_TRUE(CAppearanceManager::ReadColorsFile(saved.c_str(), file.data()));
        EXPECT_TRUE(std::equal(file.begin(), file.end(), d.GetColors()));

        // "Default" takes the skin's own file, "Load..." a chosen one.
        d.RunSetCommand(IDM_SCHEME_DEFAULT);
        EXPECT_TRUE(std::equal(own.begin(), own.end(), d.GetColors()));
        Later([] {
            HWND browser = TopWindow(u"Files");
            ASSERT_NE(browser, nullptr);
            HWND files = GetDlgItem(browser, IDC_BROWSE_LIST);
            // The save above made the only file in this folder, so a single row is expected.
            ASSERT_EQ(ListView_GetItemCount(files), 1);
            SendCommand(browser, IDM_BROWSE_OPEN);  // the one file, selected
        });
        d.RunSetCommand(IDM_SCHEME_LOAD);
        // The colour edited before the save comes back from the file, after "Default" had replaced
        // the whole copy.
        EXPECT_EQ(d.GetColors()[3], RGB(255, 1, 2));

        // Apply stores the copy and leaves the dialog open; the next commands still go to it.
        d.Command(CAppModalDialog::kApplyCommand);
        EXPECT_EQ(Stored(*m_appearance, skin)[3], RGB(255, 1, 2));
        d.RunSetCommand(IDM_SCHEME_DEFAULT);
        d.Command(IDCANCEL);
    };
    // The result tells only how the dialog was closed, not that an Apply came before.
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    // "Default" followed by Cancel left the applied scheme as it was.
    EXPECT_EQ(Stored(*m_appearance, skin)[3], RGB(255, 1, 2));
    m_appearance->SetSkinColors(skin, before.data());
}

TEST_F(ColorDialogs, SchemeEditorKeepsItsColoursWhenALoadedFileIsBroken)
{
    MakeAppearance();
    TempFolder dir;
    std::string broken = dir.Path() + "broken.ini";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the browser opens. The first entry is complete and the second is cut off, which would reveal
    // a load that takes over entries one by one.
    std::ofstream(broken) << "[SorvelColors]\r\n1=00FF00\r\n2=";
    CFileBrowseDialog::SetResultPath(CJuxString((dir.Wide() + u"broken.ini").c_str()));
    Scripted<TestSchemeEditor> editor(nullptr, CJuxString(CAppearanceManager::DefaultSkin));
    editor.script = [&](Scripted<TestSchemeEditor>& d) {
        Colors shown{};
        // GetColors returns a pointer into the editor, so the values are copied before the load to
        // have something to compare with.
        std::copy(d.GetColors(), d.GetColors() + 21, shown.begin());
        Later([] { SendCommand(TopWindow(u"Files"), IDM_BROWSE_OPEN); });
        d.RunSetCommand(IDM_SCHEME_LOAD);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), d.GetColors()));
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
}
