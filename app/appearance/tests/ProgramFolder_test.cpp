// What the program folder holds. The default skin: every picture is a 32 x 32
// PNG with alpha, the colour file holds the default scheme, and all pictures
// are drawn on the skin's background at 96 and 192 dpi and saved as a PNG.
// The program's language packs are listed and switched.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <jux/TestScreen.h>

#include "AppearanceTestSupport.h"
#include "CAppearanceManager.h"
#include "CImageTable.h"
#include "CPngImage.h"
#include "CServicesManager.h"
#include "ColorsFile.h"
#include "SkinImages.h"

using namespace AppearanceTest;

namespace {

// The build supplies this path. It must end with a slash, because folder names are appended to it
// directly.
const std::string ProgramFolderPath = JUX_PROGRAM_FOLDER;
const std::string SkinFolder = ProgramFolderPath + "Skins/Jux PDA skin/";

}  // namespace

TEST(DefaultSkin, EveryPictureIsA32PixelPngWithAlpha)
{
    for (unsigned i = 0; i < SkinImage::Count; ++i) {
        const std::string name = Utf8(CJuxString(CImageTable::SkinFileName(i)));
        CPngImage image(Wide(SkinFolder + name));
        ASSERT_FALSE(image.IsEmpty()) << name;
        DIBSECTION section{};
        ASSERT_EQ(GetObjectW(image.GetBitmap(), sizeof(section), &section), static_cast<int>(sizeof(section)));
        EXPECT_EQ(section.dsBmih.biWidth, 32) << name;
        EXPECT_EQ(section.dsBmih.biHeight, 32) << name;
        // Icons leave their corners see-through; the background tile is opaque.
        const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
        // The height is positive, so the first pixel in memory is the bottom left corner; its
        // alpha is the top byte.
        const uint32_t cornerAlpha = bits[0] >> 24;
        if (i == SkinImage::Background)
            EXPECT_EQ(cornerAlpha, 0xFFu) << name;
        else
            EXPECT_EQ(cornerAlpha, 0u) << name;
    }
}

TEST(DefaultSkin, ColourFileHoldsTheDefaultScheme)
{
    COLORREF colors[21] = {};
    ASSERT_TRUE(ReadColorsFile(Wide(SkinFolder + "icolors.ini"), colors));
    // The message counts colours from 1, so a failure at index 0 is reported as 1.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(colors[i], DefaultColorScheme.colors[i]) << i + 1;
    ProgramFolder folder;
    // Writing the same scheme again and comparing the files holds the skin's file to exactly the
    // bytes WriteColorsFile produces. A hand edit that changes only the layout fails here too.
    ASSERT_TRUE(WriteColorsFile(Wide(folder.Path() + "icolors.ini"), DefaultColorScheme.colors));
    EXPECT_EQ(ReadFile(SkinFolder + "icolors.ini"), ReadFile(folder.Path() + "icolors.ini"));
}

TEST(DefaultSkin, ScreenshotOfAllPicturesAtBothDensities)
{
    jux::test::UseHeadlessScreen("480x640@192");
    Services::CServicesManager services;
    const CJuxString dir = Wide(ProgramFolderPath);
    CAppearanceManager manager(&services, &dir);
    // Confirms that the pictures drawn below come from the default skin.
    ASSERT_EQ(Utf8(manager.GetSettings().skin), "Jux PDA skin");

    // One row of 12 pictures per line: 16 px cells (96 dpi) above, 32 px (192 dpi) below.
    const int columns = 12;
    // Rounds up, so a last line that is only partly filled still gets a row: 25 pictures would
    // need (25 + 11) / 12 = 3.
    const int rows = (SkinImage::Count + columns - 1) / columns;
    const int small = 16, large = 32, gap = 8;
    // The larger cells set the width for both panels: 12 * (32 + 8) + 8 = 488.
    const int width = columns * (large + gap) + gap;
    const int smallHeight = rows * (small + gap) + gap;
    const int height = smallHeight + rows * (large + gap) + gap;
    Canvas canvas(width, height, RGB(0, 0, 0));
    RECT all = {0, 0, width, height};
    FillRect(canvas.Dc(), &all, manager.GetBackgroundBrush(0));
    // Copied after the background is filled and before any picture is drawn, so the check of the
    // empty picture can compare against untouched pixels.
    const std::vector<uint32_t> background(canvas.Bits(), canvas.Bits() + width * height);

    for (unsigned i = 0; i < SkinImage::Count; ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        // Picture 13 falls in column 1, row 1: its small cell starts at 8 + 24 = 32 both ways, its
        // large cell at x 48 and 48 below the end of the small panel.
        const int x16 = gap + column * (small + gap), y16 = gap + row * (small + gap);
        const int x32 = gap + column * (large + gap), y32 = smallHeight + gap + row * (large + gap);
        EXPECT_EQ(manager.DrawImage(i, canvas.Dc(), x16, y16, x16 + small, y16 + small, true, 255), 1);
        EXPECT_EQ(manager.DrawImage(i, canvas.Dc(), x32, y32, x32 + large, y32 + large, true, 255), 1);
    }
    ProgramFolder folder;
    ASSERT_TRUE(canvas.SavePng(folder.Path() + "default_skin.png"));

    // The online ball is green at both sizes; the empty picture leaves the background.
    // Offset of a pixel of picture `index` in the panel of `size`.
    auto at = [&](unsigned index, int size, int dx, int dy) {
        // This must follow the same layout as the drawing loop above, or the checks would read the
        // wrong cells.
        const int column = static_cast<int>(index) % columns, row = static_cast<int>(index) / columns;
        const int x = gap + column * (size + gap);
        const int y = (size == small ? 0 : smallHeight) + gap + row * (size + gap);
        return (y + dy) * width + x + dx;
    };
    for (int size : {small, large}) {
        // The probe scales with the cell, so it meets the same part of the picture at both sizes:
        // (8, 10) in 16 pixels and (16, 20) in 32.
        const uint32_t online = canvas.Bits()[at(SkinImage::StatusOnline, size, size / 2, size * 5 / 8)];
        EXPECT_GT((online >> 8) & 0xFF, 0x90u) << size;
        EXPECT_LT((online >> 16) & 0xFF, 0x60u) << size;
        // Only the diagonal is compared, each pixel with the saved one at the same place, so the
        // background need not be a single colour.
        for (int d = 0; d < size; ++d)
            EXPECT_EQ(canvas.Bits()[at(SkinImage::Empty, size, d, d)], background[at(SkinImage::Empty, size, d, d)]);
    }
}

TEST(ProgramLanguagePacks, AreListedAndSwitched)
{
    Services::CServicesManager services;
    const CJuxString dir = Wide(ProgramFolderPath);
    CAppearanceManager manager(&services, &dir);
    CJuxArray<WCHAR*> list;
    ASSERT_TRUE(manager.ListLanguages(list));
    std::vector<std::string> names;
    // The caller owns the listed names: each is copied into a string and then freed with delete[].
    for (WCHAR* name : list) {
        names.push_back(Utf8(CJuxString(name)));
        delete[] name;
    }
    // Comparing whole vectors also fixes the order of the list and rules out extra or repeated
    // entries.
    EXPECT_EQ(names, (std::vector<std::string>{"Czech", "English", "Russian"}));

    CJuxString text;
    // Read before any switch, so this also checks that the manager starts with the English text.
    ASSERT_TRUE(manager.GetString(14, text));
    EXPECT_EQ(Utf8(text), "Do not Disturb");
    for (const auto& [language, expected] : {std::pair{u"Czech", "Nerušit"}, std::pair{u"Russian", "Не беспокоить"}}) {
        // Starting from a copy of the current settings changes the language alone. Both switches
        // use one manager, so the Russian text has to replace the Czech one already loaded.
        AppearanceSettings s = manager.GetSettings();
        s.language = language;
        manager.ApplySettings(s);
        EXPECT_EQ(Utf8(manager.GetLanguage()), Utf8(CJuxString(language)));
        ASSERT_TRUE(manager.GetString(14, text));
        EXPECT_EQ(Utf8(text), expected);
    }
}
