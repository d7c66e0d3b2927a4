// The font dialog: sizes matched by their absolute value, faces matched
// exactly, the preview scaled to the screen, and OK against Cancel.
#include <gtest/gtest.h>

#include <string>

#include "CFontDialog.h"
#include "CommonDialogIds.h"
#include "CommonDialogTest.h"
#include "SoftKeyText.h"

using commondlg::Scripted;
using dialogtest::DlgItemText;

namespace {

using FontDialog = dialogtest::DialogTest;

// Copies at most LF_FACESIZE - 1 characters into a zeroed structure, so a long face name is cut
// and still terminated.
LOGFONTW Font(LONG height, const char16_t* face = u"NoSuchFace")
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = face[i];
    return font;
}

// CB_GETLBTEXT takes no buffer length, so the entry must fit the 256 characters here. With no
// selection the index is -1, the message fails and the text stays empty.
std::u16string ComboText(HWND combo, int index)
{
    WCHAR text[256] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

}  // namespace

TEST_F(FontDialog, HeightsMatchTheOfferedSizesByAbsoluteValueAndKeepTheirSign)
{
    MakeAppearance();
    // The stored column is what GetFont returns after OK. For -13, the absolute value 13 is not
    // offered, so 14 is chosen and the sign put back: -14.
    const struct {
        LONG height;
        const char16_t* shown;
        LONG stored;
    } cases[] = {
        {14, u"14", 14},  {13, u"14", 14},   // not offered: 14
        {-16, u"16", -16}, {-13, u"14", -14}, // a character height stays one
        {36, u"36", 36},  {0, u"14", 14},
    };
    for (const auto& c : cases) {
        Scripted<CFontDialog> dialog(nullptr, Font(c.height));
        // The script acts as the user while DoModal runs, and has to end the dialog itself with a
        // command.
        dialog.script = [&](Scripted<CFontDialog>& d) {
            HWND sizes = d.Item(IDC_FONT_SIZE);
            EXPECT_EQ(SendMessageW(sizes, CB_GETCOUNT, 0, 0), 11);
            EXPECT_EQ(ComboText(sizes, static_cast<int>(SendMessageW(sizes, CB_GETCURSEL, 0, 0))), c.shown)
                << c.height;
            d.Command(IDOK);
        };
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(CFontDialog::GetFont().lfHeight, c.stored) << c.height;
    }
}

TEST_F(FontDialog, FacesStylesPreviewAndCancel)
{
    MakeAppearance();
    // The faces of the screen, sorted; an unknown face selects the first.
    std::u16string first, second;
    {
        // A first run learns which faces this machine offers, so that the second can ask for one
        // that exists.
        Scripted<CFontDialog> probe(nullptr, Font(12));
        probe.script = [&](Scripted<CFontDialog>& d) {
            HWND faces = d.Item(IDC_FONT_FACE);
            ASSERT_GT(SendMessageW(faces, CB_GETCOUNT, 0, 0), 1);
            EXPECT_EQ(SendMessageW(faces, CB_GETCURSEL, 0, 0), 0);
            first = ComboText(faces, 0);
            second = ComboText(faces, 1);
            EXPECT_LT(first, second);
            d.Command(IDOK);
        };
        EXPECT_EQ(probe.DoModal(), IDOK);
        EXPECT_EQ(std::u16string(CFontDialog::GetFont().lfFaceName), first);
    }

    // The second face is used because the first is also the fallback: selecting it would not prove
    // a match by name.
    LOGFONTW font = Font(-14, second.c_str());
    font.lfWeight = FW_BOLD;
    font.lfUnderline = 1;
    Scripted<CFontDialog> dialog(nullptr, font);
    dialog.script = [&](Scripted<CFontDialog>& d) {
        HWND dlg = d.GetHwnd();
        EXPECT_EQ(ComboText(d.Item(IDC_FONT_FACE), static_cast<int>(SendMessageW(d.Item(IDC_FONT_FACE), CB_GETCURSEL, 0, 0))),
                  second);
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FONT_BOLD), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FONT_UNDERLINE), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FONT_ITALIC), BST_UNCHECKED);
        EXPECT_EQ(DlgItemText(dlg, IDC_FONT_PREVIEW), u"AaBbCcDd");
        EXPECT_EQ(DlgItemText(dlg, IDC_FONT_STRIKEOUT_LABEL), u"Strikethrough");
        EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"OK");

        // The preview follows the controls at screen scale: 14 is 28 at 192 dpi.
        LOGFONTW shown{};
        ASSERT_NE(d.GetPreviewFont(), nullptr);
        GetObjectW(d.GetPreviewFont(), sizeof shown, &shown);
        // The preview height is negative, a character height, whatever the sign of the caller's
        // font.
        EXPECT_EQ(shown.lfHeight, -CFontDialog::ScaledHeight(14, Dpi()));
        EXPECT_EQ(shown.lfWeight, FW_BOLD);
        // CheckDlgButton and CB_SETCURSEL change a control without notifying its parent, so the
        // script sends BN_CLICKED and CBN_SELCHANGE itself.
        CheckDlgButton(dlg, IDC_FONT_ITALIC, BST_CHECKED);
        d.Command(IDC_FONT_ITALIC, BN_CLICKED);
        SendMessageW(d.Item(IDC_FONT_SIZE), CB_SETCURSEL, 8, 0);  // 24
        d.Command(IDC_FONT_SIZE, CBN_SELCHANGE);
        // The preview font is asked for again, as the handle read before the changes need not be
        // the current one.
        GetObjectW(d.GetPreviewFont(), sizeof shown, &shown);
        EXPECT_EQ(shown.lfItalic, 1);
        EXPECT_EQ(shown.lfHeight, -CFontDialog::ScaledHeight(24, Dpi()));
        jux::test::RunUntilIdle();
        EXPECT_TRUE(jux::test::SaveScreenshot(commondlg::Shot("font").c_str()));
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Cancel leaves the caller's font as it was.
    EXPECT_EQ(CFontDialog::GetFont().lfHeight, -14);
    // Italic and size 24 were chosen in the script, yet neither reaches the stored font.
    EXPECT_EQ(CFontDialog::GetFont().lfItalic, 0);
    EXPECT_EQ(std::u16string(CFontDialog::GetFont().lfFaceName), second);
}

TEST(FontDialogScale, PreviewHeightsKeepTheirSign)
{
    EXPECT_EQ(CFontDialog::ScaledHeight(14, 192), 28);
    // The sign is kept apart from the rounding: adding 48 to -2688 and dividing by 96 would give
    // -27.
    EXPECT_EQ(CFontDialog::ScaledHeight(-14, 192), -28);
    // Adding half the divisor rounds to nearest: 1344 / 96 = 14, where 1296 / 96 would be cut to
    // 13.
    EXPECT_EQ(CFontDialog::ScaledHeight(9, 144), 14);  // (9 * 144 + 48) / 96
    EXPECT_EQ(CFontDialog::ScaledHeight(0, 192), 0);
}
