/*
 * Checks the smiley modules from the definition text to the pixels of rendered frames. The parser
 * cases work on plain strings; the set tests write a throw-away program folder, load a CSmileySet
 * from it and wait before looking at the result. The rendering test uses a single CSmiley without
 * a set, so its first getter call renders on the test's own thread. Expected colours come from
 * MakeGif's palette, and Pixel turns them into 0x00RRGGBB.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CSmileySet.h"
#include "SmileyDefineParser.h"
#include "SmileyFolder.h"

using AlertsTest::MakeGif;
using AlertsTest::ProgramFolder;
using AlertsTest::TestFrame;
using AlertsTest::Utf8;
using AlertsTest::Wide;

namespace {

using Codes = std::vector<std::vector<std::string>>;

// Converts the codes to UTF-8 so that gtest can compare and print them.
Codes Parse(const std::string& text)
{
    Codes out;
    for (const auto& line : ParseSmileyDefine(reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
        out.emplace_back();
        for (const CJuxString& code : line)
            out.back().push_back(Utf8(code));
    }
    return out;
}

std::vector<std::string> CodesOf(CSmiley* smiley)
{
    std::vector<std::string> out;
    for (const CJuxString& code : smiley->codes)
        out.push_back(Utf8(code));
    return out;
}

// Accepts both separators, as the set builds its paths with backslashes after a folder that ends
// in a slash.
std::string FileName(const CJuxString& path)
{
    const std::string text = Utf8(path);
    return text.substr(text.find_last_of("/\\") + 1);
}

// 0x00RRGGBB of a pixel of a frame bitmap.
uint32_t Pixel(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    // Deselects the bitmap, since GDI refuses to select it into another DC while this one holds
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // COLORREF keeps red in its low byte, so pure red arrives as 0x0000FF and leaves as 0xFF0000.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// One 4 x 4 red frame, for tests where the picture's content does not matter.
const std::vector<uint8_t> kStill = MakeGif(4, 4, {{0, 0, 4, 4, 1}});

}  // namespace

// Pins the separator rules. In "x\n," the comma ends an empty code, so a second smiley exists; in
// "a," nothing follows the comma, so no empty code is added. The 23 digits are cut to 19, and the
// "z" after the comma is still read as a code of its own.
TEST(SmileyDefine, LinesCommasAndEnds)
{
    struct Case {
        const char* text;
        Codes expected;
    } cases[] = {
        {"a,b\nc\n", {{"a", "b"}, {"c"}}},
        {"a\nbc", {{"a"}, {"bc"}}},
        {"a,,b\n", {{"a", "", "b"}}},
        {"a\n\nb", {{"a"}, {""}, {"b"}}},
        {":-)\r\n;-)\r\n", {{":-)"}, {";-)"}}},
        {"x\n,", {{"x"}, {""}}},
        {"a,", {{"a"}}},  // the end of the file ends no code
        {"", {}},
        {"\xC0\xFF", {{"\xC3\x80\xC3\xBF"}}},  // each byte one character
        {"12345678901234567890123,z", {{"1234567890123456789", "z"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST(SmileySet, PairsLinesWithPicturesInPathOrder)
{
    ProgramFolder dir;
    dir.Write("Smilies/Set/_define.ini", std::string(":-),:)\n;-)\n:-(\n"));
    dir.WriteSmiley("Set", "b.gif", kStill);
    // Written after b.gif and with another size and colour, so a pairing by creation order would
    // show. Palette index 2 is green, which the pixel check at the end expects.
    dir.WriteSmiley("Set", "a.gif", MakeGif(6, 5, {{0, 0, 6, 5, 2}}));
    // Does not match *.gif and must not take a line's place.
    dir.Write("Smilies/Set/notes.txt", std::string("not a picture"));
    const CJuxString programDir = dir.Dir();
    CSmileySet set(u"Set", &programDir);
    set.WaitLoaded();
    ASSERT_TRUE(set.IsLoaded());
    // Three lines, two pictures: the smiley left without one is removed.
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(CodesOf(set[0]), (std::vector<std::string>{":-)", ":)"}));
    EXPECT_EQ(FileName(set[0]->path), "a.gif");
    EXPECT_EQ(set[0]->GetWidth(), 6);
    EXPECT_EQ(set[0]->GetHeight(), 5);
    EXPECT_EQ(CodesOf(set[1]), (std::vector<std::string>{";-)"}));
    EXPECT_EQ(FileName(set[1]->path), "b.gif");
    EXPECT_EQ(Pixel(set[0]->GetBitmap(0), 2, 2), 0x00FF00u);
}

// The four folders leave Load at different points: NoDefine and Absent fail to open the
// definition, Empty reads 0 bytes, and NoPictures parses one smiley and deletes it again when no
// GIF is found.
TEST(SmileySet, MissingPartsGiveAnEmptyLoadedSet)
{
    ProgramFolder dir;
    dir.WriteSmiley("NoDefine", "a.gif", kStill);
    dir.Write("Smilies/NoPictures/_define.ini", std::string(":-)\n"));
    dir.Write("Smilies/Empty/_define.ini", std::string(""));
    const CJuxString programDir = dir.Dir();
    for (const char16_t* name : {u"NoDefine", u"NoPictures", u"Empty", u"Absent"}) {
        CSmileySet set(name, &programDir);
        set.WaitLoaded();
        EXPECT_EQ(set.Count(), 0);
    }
    CSmileySet text;
    EXPECT_TRUE(text.IsLoaded());
    EXPECT_EQ(text.Count(), 0);
}

TEST(SmileySet, MorePicturesThanLinesUsesOnlyAsManyAsLines)
{
    ProgramFolder dir;
    // Has no line end, yet counts as one line. The search limit is therefore 1, and the set must
    // not grow to two smileys.
    dir.Write("Smilies/Set/_define.ini", std::string(":-)"));
    dir.WriteSmiley("Set", "a.gif", kStill);
    dir.WriteSmiley("Set", "b.gif", kStill);
    const CJuxString programDir = dir.Dir();
    CSmileySet set(u"Set", &programDir);
    set.WaitRendered();
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set[0]->GetFrameCount(), 1);
}

// A picture that fails to decode is not the same as a missing one: its smiley stays in the set
// with its codes. RenderFrames finds nothing to compose, and the getters answer null and 0.
TEST(SmileySet, UndecodablePictureHasNoFrames)
{
    ProgramFolder dir;
    dir.Write("Smilies/Set/_define.ini", std::string(":-)\n"));
    dir.Write("Smilies/Set/a.gif", std::string("GIF89a broken"));
    const CJuxString programDir = dir.Dir();
    CSmileySet set(u"Set", &programDir);
    set.WaitRendered();
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set[0]->GetFrameCount(), 0);
    EXPECT_EQ(set[0]->GetBitmap(0), nullptr);
    EXPECT_EQ(set[0]->GetDelay(0), 0);
}

// Frame 0 fills red; frame 1 (disposal 2) puts a green block top-left; frame
// 2 a blue block bottom-right, drawn on the background because frame 1 asked
// for it; frame 3 (after disposal 1 of frame 2) keeps frame 2 under it.
TEST(SmileyRendering, DisposalDecidesWhatEachFrameIsDrawnOver)
{
    // The fields are left, top, width, height, palette index, delay, disposal and transparent
    // index. A frame's disposal affects the frame after it.
    const std::vector<TestFrame> frames = {
        {0, 0, 8, 8, 1, 100, 1, -1},
        {0, 0, 4, 4, 2, 50, 2, -1},
        {4, 4, 4, 4, 3, 0, 1, 0},
        {0, 4, 2, 2, 1, 230, 0, -1},
    };
    CSmiley smiley;
    ProgramFolder dir;
    dir.Write("pic.gif", MakeGif(8, 8, frames));
    smiley.LoadGif(dir.Dir() + CJuxString(u"pic.gif"));
    ASSERT_EQ(smiley.GetFrameCount(), 4);
    EXPECT_EQ(smiley.GetDelay(0), 100);
    EXPECT_EQ(smiley.GetDelay(1), 50);
    // MakeGif stores 230 ms as 23 hundredths, and the decoder gives milliseconds back.
    EXPECT_EQ(smiley.GetDelay(3), 230);
    EXPECT_EQ(smiley.GetDelay(4), 0);
    // Frames outside 0 to 3 are answered with null or 0 instead of reading past the arrays.
    EXPECT_EQ(smiley.GetBitmap(-1), nullptr);

    // Frame 1 over frame 0.
    EXPECT_EQ(Pixel(smiley.GetBitmap(1), 1, 1), 0x00FF00u);
    // Outside the 4 x 4 green block, the red of frame 0 shows through.
    EXPECT_EQ(Pixel(smiley.GetBitmap(1), 6, 6), 0xFF0000u);
    // Frame 2 on the key-colour background: neither red nor green remains.
    HBITMAP third = smiley.GetBitmap(2);
    EXPECT_EQ(Pixel(third, 6, 6), 0x0000FFu);
    const COLORREF key = smiley.GetKeyColour(2);
    const uint32_t keyRgb = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
    // (1, 1) lies outside the blue block at (4, 4), so it shows what lies beneath the frame: the
    // key colour alone, as there is no base.
    EXPECT_EQ(Pixel(third, 1, 1), keyRgb);
    EXPECT_NE(Pixel(third, 1, 1), 0x00FF00u);
    // Transparent index 0 counts as transparent; -1 means none.
    EXPECT_TRUE(smiley.IsTransparent(2));
    // Frame 3 over frame 2.
    EXPECT_EQ(Pixel(smiley.GetBitmap(3), 6, 6), 0x0000FFu);
    // (0, 4) is the corner of frame 3's own 2 x 2 red block, while (6, 6) above comes from frame
    // 2.
    EXPECT_EQ(Pixel(smiley.GetBitmap(3), 0, 4), 0xFF0000u);
    // The decoded data is gone once rendered; the count stays.
    EXPECT_EQ(smiley.picture.GetFrameCount(), 0);
    EXPECT_EQ(smiley.GetFrameCount(), 4);
}

// A few bytes may declare frames of 4096 x 4096: what a picture would cost
// (its screen times its frames) is weighed before anything is decoded, the
// picture is refused with one notice, and the set's other smileys stay.
TEST(SmileySet, PicturesTooCostlyForTheScreenAreRefusedBeforeDecoding)
{
    // Appends a 16-bit number low byte first, as GIF stores its sizes.
    auto le16 = [](std::vector<uint8_t>& out, int v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    std::vector<uint8_t> bomb = {'G', 'I', 'F', '8', '9', 'a'};
    le16(bomb, 4096);
    le16(bomb, 4096);
    bomb.insert(bomb.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    // Four frames of 4096 x 4096 come to 67,108,864 pixels, while a 1920 x 1080 screen allows
    // 8,294,400.
    for (int frame = 0; frame < 4; ++frame) {
        bomb.push_back(0x2C);
        for (int v : {0, 0, 4096, 4096})
            le16(bomb, v);
        bomb.insert(bomb.end(), {0x00, 0x02, 0x02, 0x4C, 0x01, 0x00});
    }
    bomb.push_back(0x3B);
    // Proves that the file itself is tiny, so its length cannot be what gets it refused.
    ASSERT_LT(bomb.size(), 131u);

    CGifImage picture;
    bool tooLarge = false;
    // First the decoder alone, reading from memory: it must report the refusal through tooLarge
    // and leave no frames behind.
    EXPECT_EQ(LoadGif(picture, bomb.data(), bomb.size(), CSmileySet::MaxPicturePixels(), &tooLarge), 0);
    EXPECT_TRUE(tooLarge);
    EXPECT_EQ(picture.GetFrameCount(), 0);

    ProgramFolder dir;
    dir.Write("Smilies/Set/_define.ini", std::string(":-)\n:-(\n;-)\n"));
    dir.WriteSmiley("Set", "a.gif", kStill);
    // The costly picture is the middle one, so the checks below show that the third line still
    // belongs to c.gif.
    dir.WriteSmiley("Set", "b.gif", bomb);
    dir.WriteSmiley("Set", "c.gif", kStill);
    const CJuxString programDir = dir.Dir();
    std::vector<std::string> notices;
    // The callback runs on the loader thread. notices is declared before the set and so outlives
    // it, and it is read after WaitRendered, when the loader has finished.
    CSmileySet set(u"Set", &programDir, [&](const CJuxString& text) { notices.push_back(Utf8(text)); });
    set.WaitRendered();
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set[0]->GetFrameCount(), 1);
    EXPECT_EQ(set[1]->GetFrameCount(), 0);
    EXPECT_EQ(set[2]->GetFrameCount(), 1);
    EXPECT_EQ(CodesOf(set[2]), (std::vector<std::string>{";-)"}));
    // One notice for the set, naming the refused file and not its neighbours.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("b.gif"), std::string::npos) << notices[0];
    EXPECT_EQ(notices[0].find("a.gif"), std::string::npos) << notices[0];
}
