// The colour-set file: exact bytes written, entries read by position.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "AppearanceTestSupport.h"
#include "ColorScheme.h"
#include "ColorsFile.h"

using namespace AppearanceTest;

namespace {

// Lines are parted by CRLF with none after entry 21. Each value is the COLORREF's own number in
// six hex digits, with no swapping of red and blue.
const char DefaultFile[] =
    "[SorvelColors]\r\n"
    "1=008000\r\n2=FFFFFF\r\n3=C8D0D4\r\n4=808080\r\n5=804000\r\n6=FF0000\r\n7=FF0000\r\n"
    "8=0000FF\r\n9=800000\r\n10=C0D9F4\r\n11=FFFFFF\r\n12=357EC9\r\n13=0000FF\r\n14=FF0000\r\n"
    "15=000000\r\n16=000080\r\n17=800000\r\n18=FFFFFF\r\n19=800000\r\n20=005353\r\n21=000000";

// Numbers run from 1 and the last line has no break: Lines(2, "00FF00") gives
// "1=00FF00\r\n2=00FF00".
std::string Lines(int count, const std::string& value)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + "=" + value + (i < count ? "\r\n" : "");
    return text;
}

}  // namespace

TEST(ColorsFile, WritesTheExactBytesAndReadsThemBack)
{
    ProgramFolder folder;
    const std::string path = folder.Path() + "icolors.ini";
    ASSERT_TRUE(WriteColorsFile(Wide(path), DefaultColorScheme.colors));
    EXPECT_EQ(ReadFile(path), std::string(DefaultFile));

    // Starts zeroed, so the non-zero defaults compared below can only have come from the file.
    ColorScheme read = {};
    ASSERT_TRUE(ReadColorsFile(Wide(path), read.colors));
    for (int i = 0; i < ColorScheme::Count; ++i)
        EXPECT_EQ(read.colors[i], DefaultColorScheme.colors[i]) << i + 1;

    // Writing over an existing file replaces it whole.
    ColorScheme changed = DefaultColorScheme;
    // Index 20 is entry 21, the last in the file. "21=ABCDEF" is nine characters, so comparing the
    // final nine also shows that nothing follows it.
    changed.colors[20] = 0xABCDEF;
    ASSERT_TRUE(WriteColorsFile(Wide(path), changed.colors));
    EXPECT_EQ(ReadFile(path).substr(ReadFile(path).size() - 9), "21=ABCDEF");
    EXPECT_FALSE(WriteColorsFile(Wide(folder.Path() + "no/such/folder/icolors.ini"), changed.colors));
}

// A link planted where the temporary file goes must not redirect the write.
TEST(ColorsFile, PlantedLinkIsNotFollowed)
{
    ProgramFolder folder;
    const std::string path = folder.Path() + "icolors.ini";
    const std::string victim = folder.Path() + "victim.txt";
    WriteFile(victim, "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_TRUE(WriteColorsFile(Wide(path), DefaultColorScheme.colors));
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(ReadFile(path), std::string(DefaultFile));
    struct stat info {};
    // lstat does not follow links, so this checks that the path itself is a regular file and not
    // the planted link moved into place.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ColorsFile, ReadsEntriesByPositionAndRefusesBadFiles)
{
    ProgramFolder folder;
    const std::string path = folder.Path() + "colors.ini";
    // One row per file text: the expected return value, then the first and last colours expected
    // after the call, whether it succeeded or not.
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        COLORREF first;
        COLORREF last;  // entry 21
    };
    // Preset in every slot, so a slot still holding it was not written by the reader.
    const COLORREF untouched = 0x123456;
    // Every entry is numbered 7 and ends in LF alone. The decimal counter is read as hex, so the
    // 21st entry, "7=000020", must land in slot 20 as 0x000020.
    std::string renumbered = "[SorvelColors]\r\n";
    for (int i = 0; i < 21; ++i)
        renumbered += "7=0000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
    // A refused header leaves the array alone, while a file that ends early returns false but
    // keeps the colours read so far. In the "last group cut" row, 21 lines make 220 characters and
    // 206 are kept, so the text stops at "20=00F" and slot 20 stays untouched. An unparsable value
    // keeps its slot's old colour without failing the read.
    const Case cases[] = {
        {"header with LF alone", "[SorvelColors]\n" + Lines(21, "00FF00"), false, untouched, untouched},
        {"other header", "[Colors]\r\n" + Lines(21, "00FF00"), false, untouched, untouched},
        {"wrong or repeated numbers", renumbered, true, 0x000000, 0x000020},
        {"entries cut short", "[SorvelColors]\r\n" + Lines(20, "00FF00"), false, 0x00FF00, untouched},
        {"last group cut", "[SorvelColors]\r\n" + Lines(21, "00FF00").substr(0, 21 * 10 - 4), false, 0x00FF00,
         untouched},
        {"unparsable group kept", "[SorvelColors]\r\n" + Lines(20, "00FF00") + "\r\n21=ZZZZZZ", true, 0x00FF00,
         untouched},
        {"lower-case digits", "[SorvelColors]\r\n" + Lines(21, "abcdef"), true, 0xABCDEF, 0xABCDEF},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.text);
        COLORREF colors[21];
        for (COLORREF& color : colors)
            color = untouched;
        EXPECT_EQ(ReadColorsFile(Wide(path), colors), c.ok) << c.name;
        EXPECT_EQ(colors[0], c.first) << c.name;
        EXPECT_EQ(colors[20], c.last) << c.name;
    }
    COLORREF colors[21] = {};
    EXPECT_FALSE(ReadColorsFile(Wide(folder.Path() + "missing.ini"), colors));
}

TEST(ColorsFile, SkinAndSmileyFoldersAreRecognisedByTheirFiles)
{
    ProgramFolder folder;
    folder.AddSkin("Blue", 0xFF0000);
    // Bare and Empty exist but lack icolors.ini and _define.ini, so a folder alone must not count
    // as a skin or smiley set.
    folder.MakeDir("Skins/Bare");
    folder.AddSmileySet("Faces");
    folder.MakeDir("Smilies/Empty");

    COLORREF colors[21] = {};
    EXPECT_TRUE(ReadSkinColors(folder.Dir(), u"Blue", colors));
    EXPECT_EQ(colors[0], 0xFF0000u);
    EXPECT_FALSE(ReadSkinColors(folder.Dir(), u"Bare", colors));
    // This path leads back to the Blue folder that was just read successfully, so the refusal must
    // come from the form of the name and not from a missing file.
    EXPECT_FALSE(ReadSkinColors(folder.Dir(), u"../Skins/Blue", colors));
    // Takes the whole folder path, unlike ReadSkinColors, which takes the program folder and a
    // skin name. Dir() already ends in '/'.
    EXPECT_TRUE(SkinFolderHasColors(folder.Dir() + CJuxString(u"Skins/Blue")));
    EXPECT_FALSE(SkinFolderHasColors(folder.Dir() + CJuxString(u"Skins/Bare")));
    // AddSmileySet writes an empty _define.ini, so the file's presence is enough and its content
    // does not matter.
    EXPECT_TRUE(SmileyFolderHasDefine(folder.Dir(), u"Faces"));
    EXPECT_FALSE(SmileyFolderHasDefine(folder.Dir(), u"Empty"));
    EXPECT_FALSE(SmileyFolderHasDefine(folder.Dir(), u"Missing"));
}
