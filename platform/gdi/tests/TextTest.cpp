// Text measured and drawn with the FreeType faces.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <jux/Surface.h>

#include "GdiTestUtil.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports its sanitizers through __has_feature. The test is nested because a preprocessor
// without that macro could not parse the call, even behind a defined() in the same condition.
#define JUX_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces them with predefined macros. Should both branches apply, repeating the same
// definition is allowed.
#define JUX_SANITIZER_HEAP 1
#endif

#ifdef JUX_SANITIZER_HEAP
// C linkage has to match the symbol in the sanitizer's runtime, or the link fails.
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // gcc ships no header for it
#else
#include <malloc.h>
#endif

namespace {

// Heap bytes in use: the sanitizer's allocator keeps its own count, glibc's
// is asked otherwise.
size_t HeapBytesInUse() {
#ifdef JUX_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    // The fields of mallinfo2 are size_t, while those of the older mallinfo are int and wrap on a
    // large heap.
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // arena chunks and mapped ones
#endif
}

const COLORREF kWhite = RGB(255, 255, 255);

// The sign of height picks its meaning: negative asks for a character height, positive for a cell
// height. The caller owns the font and must select it out of its DC before deleting it.
HFONT MakeFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, bool italic = false, bool underline = false) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The extra unit copies the terminator too. The length is not checked, so face with its
    // terminator must fit into lfFaceName.
    std::memcpy(lf.lfFaceName, face, sizeof(char16_t) * (std::char_traits<char16_t>::length(face) + 1));
    return CreateFontIndirectW(&lf);
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. The size starts at zero.
SIZE Extent(HDC dc, const std::u16string& s) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size));
    return size;
}

// A canvas with a 16-pixel Tahoma selected, black text, transparent background.
class TextCanvas : public TestCanvas {
public:
    // The base class is built first, so its DC exists when the font is selected.
    TextCanvas(int w, int h, const char16_t* face = u"Tahoma", LONG height = -16) : TestCanvas(w, h) {
        m_font = MakeFont(face, height);
        m_old = SelectObject(dc(), m_font);
        SetBkMode(dc(), TRANSPARENT);
    }
    // Runs before the base destructor, while the DC still exists. The old font goes back first,
    // since a selected font must not be deleted.
    ~TextCanvas() {
        SelectObject(dc(), m_old);
        DeleteObject(m_font);
    }

private:
    HFONT m_font;
    HGDIOBJ m_old;
};

}  // namespace

TEST(TextMetrics, HeightsFollowTheLogicalFont) {
    TestCanvas c(4, 4);
    struct Case {
        LONG height;
        // Ranges and not exact values, because the space a font adds above its em height depends
        // on the font file. For -12 the cell must be taller than 12, while for 20 it may not
        // exceed 20.
        int minHeight, maxHeight;
    };
    // Negative: character (em) height; positive: the whole cell.
    const Case cases[] = {{-12, 13, 17}, {-24, 26, 32}, {20, 17, 20}, {36, 32, 36}};
    for (const Case& k : cases) {
        HFONT font = MakeFont(u"Tahoma", k.height);
        HGDIOBJ old = SelectObject(c.dc(), font);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
        EXPECT_GE(tm.tmHeight, k.minHeight) << k.height;
        EXPECT_LE(tm.tmHeight, k.maxHeight) << k.height;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        // The height of a text is that of the font's line and does not depend on the letters in
        // it.
        EXPECT_EQ(Extent(c.dc(), u"Ag").cy, tm.tmHeight);
        SelectObject(c.dc(), old);
        DeleteObject(font);
    }
}

TEST(TextMetrics, ExtentsAddUpAndPartialExtentsMatchPrefixes) {
    TextCanvas c(4, 4);
    const std::u16string text = u"Hello, world";
    SIZE whole = Extent(c.dc(), text);
    // Cutting a text must neither add nor lose a pixel; drawing a line in pieces at measured
    // positions depends on it.
    EXPECT_EQ(whole.cx, Extent(c.dc(), u"Hello,").cx + Extent(c.dc(), u" world").cx);
    std::vector<int> dx(text.size());
    int fit = -1;
    SIZE size{};
    // The limit of half the width affects fit alone. The entries of dx and the size still cover
    // all 12 characters, as the checks below show.
    ASSERT_TRUE(GetTextExtentExPointW(c.dc(), text.data(), static_cast<int>(text.size()), whole.cx / 2, &fit, dx.data(), &size));
    EXPECT_EQ(size.cx, whole.cx);
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(dx[i], Extent(c.dc(), text.substr(0, i + 1)).cx) << i;
    ASSERT_GT(fit, 0);
    // fit is a count, so dx[fit - 1] ends the last character that fits and dx[fit] the first that
    // does not. Half the width cannot hold the whole text, so dx[fit] is inside the array.
    EXPECT_LE(dx[fit - 1], whole.cx / 2);
    EXPECT_GT(dx[fit], whole.cx / 2);
    INT widths[2];
    // First and last are both included, so 'H' to 'I' fills two entries. A range that runs
    // backwards is refused.
    ASSERT_TRUE(GetCharWidth32W(c.dc(), 'H', 'I', widths));
    EXPECT_EQ(widths[0], dx[0]);
    EXPECT_FALSE(GetCharWidth32W(c.dc(), 'b', 'a', widths));
    // Empty text: no width, one line high.
    EXPECT_EQ(Extent(c.dc(), u"").cx, 0);
    EXPECT_GT(Extent(c.dc(), u"").cy, 0);
}

TEST(TextMetrics, FacesMapToInstalledFonts) {
    TestCanvas c(4, 4);
    HFONT mono = MakeFont(u"Courier New", -14);
    HGDIOBJ old = SelectObject(c.dc(), mono);
    // Equal widths for narrow and wide letters show that a fixed-pitch face was chosen.
    EXPECT_EQ(Extent(c.dc(), u"iii").cx, Extent(c.dc(), u"WWW").cx);
    WCHAR face[LF_FACESIZE];
    // The face answers with the name it was asked for, and the count leaves out the terminator: 7
    // + 1 + 3 characters.
    EXPECT_EQ(GetTextFaceW(c.dc(), LF_FACESIZE, face), 11);
    EXPECT_EQ(std::u16string(face), u"Courier New");
    HFONT sans = MakeFont(u"Tahoma", -14);
    SelectObject(c.dc(), sans);
    EXPECT_LT(Extent(c.dc(), u"iii").cx, Extent(c.dc(), u"WWW").cx);
    HFONT bold = MakeFont(u"Tahoma", -14, FW_BOLD);
    SelectObject(c.dc(), bold);
    int boldWidth = Extent(c.dc(), u"Message").cx;
    // Back to the regular face, so that the same word is measured in both weights.
    SelectObject(c.dc(), sans);
    EXPECT_GT(boldWidth, Extent(c.dc(), u"Message").cx);
    // Unknown faces still give a usable font.
    HFONT unknown = MakeFont(u"No Such Face 123", -14);
    SelectObject(c.dc(), unknown);
    EXPECT_GT(Extent(c.dc(), u"abc").cx, 0);
    // The last font is still selected at this point and has to come out before the loop deletes
    // it.
    SelectObject(c.dc(), old);
    for (HFONT f : {mono, sans, bold, unknown}) DeleteObject(f);
}

// The device's dialog faces are narrower than plain DejaVu Sans, about as
// wide as the device font: labels sized for it fit their controls.
TEST(TextMetrics, DialogFacesAreNarrowerThanDejaVuSans) {
    TestCanvas c(4, 4);
    const std::u16string label = u"Show offline contacts, Group name";
    HFONT wide = MakeFont(u"DejaVu Sans", -11);
    HGDIOBJ old = SelectObject(c.dc(), wide);
    const LONG wideWidth = Extent(c.dc(), label).cx;
    // The empty name stands for a font request without a face and is held to the same width as the
    // named dialog faces.
    for (const char16_t* face : {u"Tahoma", u"MS Shell Dlg", u""}) {
        for (LONG weight : {FW_NORMAL, FW_BOLD}) {
            HFONT font = MakeFont(face, -11, weight);
            SelectObject(c.dc(), font);
            const LONG width = Extent(c.dc(), label).cx;
            // The regular weight may take at most 92 percent of the wide face's width. Multiplying
            // both sides keeps this in integers. Bold is not held to it and has to pass the lower
            // bound alone.
            if (weight == FW_NORMAL) {
                EXPECT_LE(width * 100, wideWidth * 92) << std::string(face, face + std::char_traits<char16_t>::length(face));
            }
            // Guards against passing the upper bound with letters that are missing or have no
            // width.
            EXPECT_GT(width, wideWidth / 2);
            EXPECT_GT(Extent(c.dc(), u"\u0421\u0435\u0442\u044c").cx, 0);  // Cyrillic too
            // The font of this round has to be out of the DC before it is deleted; wide lives
            // until after the loops.
            SelectObject(c.dc(), wide);
            DeleteObject(font);
        }
    }
    SelectObject(c.dc(), old);
    DeleteObject(wide);
}

TEST(TextMetrics, SurrogatePairsAndOtherScripts) {
    TextCanvas c(4, 4);
    // The literal is split before b because b is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    const std::u16string text = u"a\xD83D\xDE00" u"b";  // a, U+1F600, b
    std::vector<int> dx(text.size());
    SIZE size;
    int fit = 0;
    // Lengths are in UTF-16 units: a, the two halves of the pair and b make 4. The full width of
    // the emoji is already in dx[1].
    GetTextExtentExPointW(c.dc(), text.data(), 4, -1, &fit, dx.data(), &size);
    EXPECT_EQ(dx[2], dx[1]);  // the second unit of the pair adds nothing
    EXPECT_GT(dx[1], dx[0]);
    EXPECT_GT(Extent(c.dc(), u"\x041F\x0440\x0438\x0432\x0435\x0442").cx, 20);  // Cyrillic
}

TEST(TextMetrics, EnumeratesSortedFamiliesWithDeviceFaces) {
    std::vector<std::u16string> names;
    // Captures nothing, so it converts to the plain function pointer the call expects; the list
    // travels through the LPARAM instead.
    auto proc = [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM param) -> int {
        auto* out = reinterpret_cast<std::vector<std::u16string>*>(param);
        out->emplace_back(lf->lfFaceName);
        // A non-zero result asks for the next family and zero stops. The enumeration returns the
        // last result, so 1 below also means that each family reported a height.
        return tm->tmHeight > 0 ? 1 : 0;
    };
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, proc, reinterpret_cast<LPARAM>(&names)), 1);
    ASSERT_GE(names.size(), 3u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_TRUE(std::find(names.begin(), names.end(), u"Tahoma") != names.end());
    EXPECT_TRUE(std::find(names.begin(), names.end(), u"DejaVu Sans") != names.end());
    auto stop = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM param) -> int {
        ++*reinterpret_cast<int*>(param);
        return 0;
    };
    int calls = 0;
    // Stopping at the first family returns its 0, and the counter shows that no second call
    // followed.
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, stop, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
    DeleteDC(dc);
}

// A character the selected face lacks comes from an installed face that has
// it (emoji from the symbol font, Chinese, Japanese and Korean from the CJK
// face the build installs); one that no face has draws a box. Neither is
// ever blank, and a found glyph is not the box.
TEST(TextOut, MissingCharactersComeFromAnotherFaceOrDrawABox) {
    // The pixels drawn, the ink's box and count, and the text's width.
    struct Drawn {
        std::vector<COLORREF> pixels;
        RECT ink;
        int inked;
        int width;
    };
    // Uses a new canvas for each text, with the same size and position, so that two results can be
    // compared pixel by pixel.
    auto draw = [](const char16_t* face, const std::u16string& text) {
        TextCanvas canvas(60, 40, face, -24);
        TextOutW(canvas.dc(), 5, 5, text.data(), static_cast<int>(text.size()));
        // The width is measured while the font is still selected. The ink count starts at 0 and is
        // added up in the loop below.
        Drawn drawn{{}, canvas.InkBox(kWhite), 0, static_cast<int>(Extent(canvas.dc(), text).cx)};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                drawn.pixels.push_back(canvas.Color(x, y));
                drawn.inked += drawn.pixels.back() != kWhite;
            }
        return drawn;
    };
    const struct {
        const char* what;
        std::u16string text;
    } found[] = {
        {"thumbs up", u"\xD83D\xDC4D"},
        {"party popper", u"\xD83C\xDF89"},
        {"Chinese", u"\x4E2D"},    // zhong
        {"Japanese", u"\x3042"},   // hiragana a
        {"Korean", u"\xD55C"},     // han
    };
    for (const char16_t* face : {u"Tahoma", u"DejaVu Sans"}) {
        Drawn box = draw(face, u"\xDBFF\xDFFD");  // U+10FFFD, private use: in no face
        EXPECT_GT(box.ink.right - box.ink.left, 5);
        EXPECT_GT(box.ink.bottom - box.ink.top, 5);
        EXPECT_GT(box.width, 5);
        // Starts empty for each face, because two faces may borrow a character from the same third
        // one, and equal pixels would then be right.
        std::vector<std::vector<COLORREF>> seen;
        for (const auto& c : found) {
            Drawn drawn = draw(face, c.text);
            EXPECT_GT(drawn.ink.right - drawn.ink.left, 5) << c.what;
            EXPECT_GT(drawn.width, 5) << c.what;
            // Compares the amount of ink, so a character that fell back to the box is caught even
            // though it is neither blank nor narrow.
            EXPECT_NE(drawn.inked, box.inked) << c.what << ": drawn as the box of a missing character";
            for (const auto& other : seen) EXPECT_NE(drawn.pixels, other) << c.what << ": drawn as another character";
            seen.push_back(drawn.pixels);
        }
    }
}

TEST(TextOut, DrawsInTheTextColourAndFillsOpaqueBackground) {
    TextCanvas c(60, 30, u"Tahoma", -24);
    SetTextColor(c.dc(), RGB(255, 0, 0));
    const char16_t block[] = u"\x2588";  // full block: solid ink
    TextOutW(c.dc(), 5, 2, block, 1);
    // A block has no thin strokes, so there are plenty of pixels in the exact text colour to
    // count.
    EXPECT_GT(c.Count(RGB(255, 0, 0)), 50);
    RECT ink = c.InkBox(kWhite);
    SIZE size = Extent(c.dc(), block);
    EXPECT_GE(ink.left, 4);  // the block may reach one pixel left of the pen
    EXPECT_LE(ink.right, 5 + size.cx + 1);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.bottom, 2 + size.cy);

    TextCanvas o(60, 30);
    // The canvas class sets a transparent background, so this has to come after its construction.
    SetBkMode(o.dc(), OPAQUE);
    SetBkColor(o.dc(), RGB(0, 0, 255));
    TextOutW(o.dc(), 0, 0, u"ab", 2);
    SIZE ab = Extent(o.dc(), u"ab");
    EXPECT_EQ(o.Color(0, 0), RGB(0, 0, 255));
    // The background covers the measured cell and no more: the last pixel inside it is blue and
    // the first one to its right is still white.
    EXPECT_EQ(o.Color(ab.cx - 1, ab.cy - 1), RGB(0, 0, 255));
    EXPECT_EQ(o.Color(ab.cx, 0), kWhite);
}

TEST(TextOut, ExtTextOutOpaqueClippedAndAligned) {
    TextCanvas c(80, 30);
    SetBkColor(c.dc(), RGB(0, 255, 0));
    RECT r{10, 5, 30, 25};
    // ETO_OPAQUE fills the whole rectangle although the background mode is transparent, down to
    // (29, 24) where no text reaches. The filled area counts as ink in the box below.
    ExtTextOutW(c.dc(), 10, 5, ETO_OPAQUE | ETO_CLIPPED, &r, u"WWWWWWWW", 8, nullptr);
    EXPECT_EQ(c.Color(10, 5), RGB(0, 255, 0));
    EXPECT_EQ(c.Color(29, 24), RGB(0, 255, 0));
    RECT ink = c.InkBox(kWhite);
    EXPECT_EQ(ink.right, 30);  // glyphs cut at the rectangle

    // Given advances place the characters.
    TextCanvas s(80, 30);
    const INT dx[3] = {25, 25, 25};
    ExtTextOutW(s.dc(), 0, 0, 0, nullptr, u"iii", 3, dx);
    RECT spread = s.InkBox(kWhite);
    // The letters start at 0, 25 and 50, so the ink spans at least 50 pixels plus the little width
    // of the last i.
    EXPECT_GE(spread.right - spread.left, 50);
    EXPECT_LT(spread.right - spread.left, 60);

    TextCanvas a(80, 30);
    SetTextAlign(a.dc(), TA_RIGHT | TA_BASELINE);
    // With this alignment the point is the right end of the text and its baseline. An x has no
    // part below the baseline, so its ink ends at row 20 or just above.
    TextOutW(a.dc(), 70, 20, u"x", 1);
    RECT xi = a.InkBox(kWhite);
    EXPECT_LE(xi.right, 70);
    EXPECT_GE(xi.right, 66);
    EXPECT_LE(xi.bottom, 20);
    EXPECT_GE(xi.bottom, 19);
}

TEST(DrawText, CalcRectMatchesTheExtents) {
    TextCanvas c(4, 4);
    const std::u16string text = u"Online contacts";
    SIZE size = Extent(c.dc(), text);
    // The bottom is too small on purpose. Measuring keeps left and top and replaces right and
    // bottom, so the size has to be taken as a difference.
    RECT r{5, 7, 500, 8};
    int h = DrawTextW(c.dc(), text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, size.cy);
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, size.cy);

    // Prefix characters are not measured; a doubled one is a literal '&'.
    RECT p{0, 0, 500, 0};
    DrawTextW(c.dc(), u"&Save && exit", -1, &p, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p.right, Extent(c.dc(), u"Save & exit").cx);
    RECT n{0, 0, 500, 0};
    DrawTextW(c.dc(), u"&Save", -1, &n, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(n.right, Extent(c.dc(), u"&Save").cx);
    // Tabs stop every eight character places.
    RECT t{0, 0, 500, 0};
    // The two letters and six spaces fill the eight places before the c.
    DrawTextW(c.dc(), u"ab\tc", -1, &t, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(t.right, Extent(c.dc(), u"ab      c").cx);
}

TEST(DrawText, WordBreakWrapsAtSpacesWithinTheWidth) {
    TextCanvas c(4, 4);
    const std::u16string text = u"one two three four five six seven eight nine ten";
    int lineHeight = Extent(c.dc(), u"x").cy;
    // Two spare pixels, so that the pair fits without depending on an exact match.
    int width = Extent(c.dc(), u"three four").cx + 2;
    RECT r{0, 0, width, 0};
    int h = DrawTextW(c.dc(), text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h % lineHeight, 0);
    int lines = h / lineHeight;
    EXPECT_GE(lines, 4);
    // Measuring wrapped text shrinks the rectangle to its longest line and may not widen it when
    // the words fit.
    EXPECT_LE(r.right, width);
    EXPECT_EQ(r.bottom, h);
    // Explicit line breaks, and a word longer than the width keeps its own line.
    RECT b{0, 0, 1000, 0};
    // The pair \r\n counts as one break, so there are three lines and not four.
    EXPECT_EQ(DrawTextW(c.dc(), u"a\r\nb\nc", -1, &b, DT_CALCRECT), 3 * lineHeight);
    RECT l{0, 0, 10, 0};
    DrawTextW(c.dc(), u"abcdefghijkl xy", -1, &l, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(l.bottom, 2 * lineHeight);
    // The first word cannot fit into 10 pixels, so the rectangle widens to it and xy goes to the
    // second line.
    EXPECT_EQ(l.right, Extent(c.dc(), u"abcdefghijkl").cx);
    // As in an edit control, such a word is broken between characters instead.
    int half = Extent(c.dc(), u"abcdef").cx;
    RECT e{0, 0, half, 0};
    DrawTextW(c.dc(), u"abcdefghijkl", -1, &e, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL);
    // Half of the word is the limit, so it needs two lines or more and the width stays as given.
    EXPECT_GE(e.bottom, 2 * lineHeight);
    EXPECT_LE(e.right, half);
}

TEST(DrawText, WrappedLinesAreDrawnInsideTheRectangle) {
    TextCanvas c(100, 100);
    RECT r{10, 10, 70, 90};
    int h = DrawTextW(c.dc(), u"The quick brown fox jumps over the lazy dog", -1, &r, DT_WORDBREAK);
    RECT ink = c.InkBox(kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 70);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + h);
    // More than two line heights of ink show that the text really wrapped, to three lines or more.
    EXPECT_GT(ink.bottom - ink.top, 2 * Extent(c.dc(), u"x").cy);
}

TEST(DrawText, EndEllipsisFitsTheWidth) {
    TextCanvas c(200, 30);
    const std::u16string text = u"A contact name that is much too long";
    RECT r{0, 0, 80, 30};
    RECT calc = r;
    DrawTextW(c.dc(), text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(calc.right, 80);
    // The text is not cut sooner than needed: the space left over is less than a wide letter and
    // the dots.
    EXPECT_GT(calc.right, 80 - Extent(c.dc(), u"W...").cx);
    // Drawn without clipping, so that the limit of 80 is kept by the ellipsis and not by the clip.
    DrawTextW(c.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
    EXPECT_LE(c.InkBox(kWhite).right, 80);
    // The same text without the ellipsis runs past the rectangle when not clipped.
    TextCanvas d(200, 30);
    DrawTextW(d.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(d.InkBox(kWhite).right, 80);
    // A short text is left alone.
    RECT s{0, 0, 80, 30};
    DrawTextW(c.dc(), u"Bob", -1, &s, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(s.right, Extent(c.dc(), u"Bob").cx);
}

TEST(DrawText, AlignmentAndClipping) {
    struct Case {
        UINT format;
        int expectLeft, expectRight;  // -1: not checked
        bool nearBottom, centredVertically;
    };
    TextCanvas probe(4, 4);
    // Measured on a canvas with the same default font as those in the loop, so the expected edges
    // can be worked out beforehand.
    SIZE size = Extent(probe.dc(), u"Online");
    const RECT r{10, 10, 110, 50};
    const Case cases[] = {
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 10 + (100 - size.cx) / 2, -1, false, true},
        {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, -1, 110, true, false},
        {DT_VCENTER | DT_NOCLIP, 10, -1, false, true},  // also centred without DT_SINGLELINE
    };
    for (const Case& k : cases) {
        // A new canvas for each case keeps the ink of one format out of the next one's box.
        TextCanvas c(120, 60);
        RECT rr = r;
        DrawTextW(c.dc(), u"Online", -1, &rr, k.format);
        RECT ink = c.InkBox(kWhite);
        if (k.expectLeft >= 0) {
            // Letters do not begin exactly at the edge of their cell, so two pixels either way are
            // allowed.
            EXPECT_NEAR(ink.left, k.expectLeft, 2) << k.format;
        }
        if (k.expectRight >= 0) {
            EXPECT_NEAR(ink.right, k.expectRight, 2) << k.format;
        }
        if (k.nearBottom) {
            // The ink stops above the bottom of the cell, where letters such as g would reach, so
            // up to half a line may be missing.
            EXPECT_GE(ink.bottom, 50 - size.cy / 2) << k.format;
        }
        if (k.centredVertically) {
            // The rectangle runs from 10 to 50, so its middle is 30. The ink is not centred in its
            // own line, which the tolerance of a third of a line covers.
            EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, size.cy / 3 + 1) << k.format;
        }
    }
    TextCanvas clip(120, 60);
    RECT small{10, 10, 20, 50};
    // Without DT_NOCLIP the rectangle cuts the text, which is far wider than its 10 pixels.
    DrawTextW(clip.dc(), u"Wide text here", -1, &small, DT_SINGLELINE);
    EXPECT_LE(clip.InkBox(kWhite).right, 20);
}

TEST(DrawText, PrefixUnderlinesItsCharacter) {
    TextCanvas a(100, 40), b(100, 40);
    RECT r{0, 0, 100, 40};
    DrawTextW(a.dc(), u"&File", -1, &r, DT_SINGLELINE);
    DrawTextW(b.dc(), u"File", -1, &r, DT_SINGLELINE);
    RECT inkA = a.InkBox(kWhite), inkB = b.InkBox(kWhite);
    EXPECT_GT(inkA.bottom, inkB.bottom);  // the underline lies below the letters
    EXPECT_EQ(inkA.right, inkB.right);  // only the first letter is underlined
    RECT hidden = r;
    TextCanvas h(100, 40);
    // The mark is still read as a prefix, but its line is not drawn, so the ink ends where the
    // plain text ends.
    DrawTextW(h.dc(), u"&File", -1, &hidden, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(h.InkBox(kWhite).bottom, inkB.bottom);
}

TEST(DrawText, FontStylesAddInk) {
    TestCanvas plain(100, 40), under(100, 40);
    HFONT f1 = MakeFont(u"Tahoma", -16);
    HFONT f2 = MakeFont(u"Tahoma", -16, FW_NORMAL, false, true);
    SelectObject(plain.dc(), f1);
    SelectObject(under.dc(), f2);
    RECT r{0, 0, 100, 40};
    // None of these letters reaches below the baseline, so an underline is what moves the bottom
    // of the ink down.
    DrawTextW(plain.dc(), u"ace", -1, &r, DT_SINGLELINE);
    DrawTextW(under.dc(), u"ace", -1, &r, DT_SINGLELINE);
    EXPECT_GT(under.InkBox(kWhite).bottom, plain.InkBox(kWhite).bottom);
    // Both canvases outlive the fonts, so a stock font takes their place before they are deleted.
    SelectObject(plain.dc(), GetStockObject(SYSTEM_FONT));
    SelectObject(under.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f1);
    DeleteObject(f2);
}

TEST(TextMetrics, StockFontsFollowTheScreenDensity) {
    // The density is shared with the other tests, so it is put back at the end.
    int before = jux::GetScreenDpi();
    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRICW normal{}, dense{};
    jux::SetScreenDpi(96);
    GetTextMetricsW(dc, &normal);
    LOGFONTW lf96{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf96), &lf96);
    jux::SetScreenDpi(192);
    // The DC was made before either change and has its stock font still selected, so the font has
    // to follow the density without being selected again.
    GetTextMetricsW(dc, &dense);
    LOGFONTW lf192{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf192), &lf192);
    EXPECT_EQ(lf192.lfHeight, 2 * lf96.lfHeight);
    // The two heights are rounded separately, so twice the normal one may be off by a pixel or
    // two.
    EXPECT_GE(dense.tmHeight, 2 * normal.tmHeight - 2);
    EXPECT_LE(dense.tmHeight, 2 * normal.tmHeight + 2);
    jux::SetScreenDpi(before);
    DeleteDC(dc);
}

TEST(TextOut, RunsDrawnPieceByPieceMatchTheWholeLine) {
    // The chat log draws a line as several runs placed at the measured widths;
    // the pieces must land exactly where the whole line would.
    const std::u16string text = u"Selected words in a line";
    TextCanvas whole(200, 24), pieces(200, 24);
    SetTextColor(whole.dc(), RGB(0, 0, 0));
    TextOutW(whole.dc(), 3, 2, text.data(), static_cast<int>(text.size()));
    std::vector<int> dx(text.size());
    int fit;
    SIZE size;
    GetTextExtentExPointW(pieces.dc(), text.data(), static_cast<int>(text.size()), -1, &fit, dx.data(), &size);
    // Five limits make four runs: "Selec", "ted ", "words " and "in a line". The first cut falls
    // inside a word, so letters on both sides of it must not shift either.
    const int cuts[] = {0, 5, 9, 15, static_cast<int>(text.size())};
    for (int i = 0; i + 1 < 5; ++i) {
        // dx holds the width up to and including a character, so a run starting at 5 begins at 3 +
        // dx[4]. The first run has nothing before it and starts at 3.
        int x = 3 + (cuts[i] ? dx[cuts[i] - 1] : 0);
        RECT r{x, 2, x + 100, 30};
        // The runs lie inside the longer text and have no terminator of their own, so the length
        // is passed. Clipping is off so that the rectangle cannot cut a letter's overhang.
        DrawTextW(pieces.dc(), text.data() + cuts[i], cuts[i + 1] - cuts[i], &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    }
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x) differing += whole.At(x, y) != pieces.At(x, y);
    EXPECT_EQ(differing, 0);
}

// Faces and glyphs are kept for reuse, but not all of them: a second round
// of as many new faces, or new glyphs, as the first keeps the memory about
// where the first round left it.
TEST(FontCaches, StayBounded) {
    TestCanvas canvas(64, 64);
    // Puts count consecutive characters into one text and deletes the font afterwards, so memory
    // still held later belongs to what is kept for reuse and not to an open handle.
    auto draw = [&](LONG height, LONG weight, char16_t from, int count) {
        std::u16string text;
        for (int i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(from + i));
        HFONT font = MakeFont(u"Tahoma", -height, weight);
        HGDIOBJ old = SelectObject(canvas.dc(), font);
        RECT r{0, 0, 64, 64};
        DrawTextW(canvas.dc(), text.data(), static_cast<int>(text.size()), &r, DT_SINGLELINE);
        SelectObject(canvas.dc(), old);
        DeleteObject(font);
    };
    // The rounds of a case share no work. The faces take 32 heights, first regular and then bold.
    // The glyphs use one font and the characters from 0xA0 to 0x1CB, then from 0x3A3 to 0x4CE.
    struct Case {
        const char* what;
        std::function<void()> first, second;
    } cases[] = {
        {"faces",
         [&] { for (LONG h = 12; h < 44; ++h) draw(h, FW_NORMAL, 0xA0, 200); },
         [&] { for (LONG h = 12; h < 44; ++h) draw(h, FW_BOLD, 0xA0, 200); }},
        {"glyphs", [&] { draw(200, FW_NORMAL, 0xA0, 300); }, [&] { draw(200, FW_NORMAL, 0x3A3, 300); }},
    };
    for (const Case& c : cases) {
        // Read again for each case, so what the faces left in memory does not count for the
        // glyphs.
        size_t before = HeapBytesInUse();
        c.first();
        size_t first = HeapBytesInUse();
        c.second();
        size_t second = HeapBytesInUse();
        // The first round must leave something behind, or there would be nothing to compare with.
        // It also keeps the unsigned difference below from wrapping.
        ASSERT_GT(first, before) << c.what;
        // The second round may end with less memory than the first, which counts as no growth
        // because the unsigned difference would wrap. If the first added 400 KB, the second may
        // add less than 100 KB.
        EXPECT_LT(second > first ? second - first : 0, (first - before) / 4)
            << c.what << ": first round " << (first - before) << " bytes, second " << (second - first);
    }
}
