// Pixel checks of fills, lines, frames, edges, gradients and brushes.
#include <gtest/gtest.h>

#include "GdiTestUtil.h"

namespace {
// The canvases start out white unless told otherwise, so a count of red or blue pixels is a count
// of what the test drew.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A blue one-pixel pen and a red brush selected for one test, put back after.
class PenAndBrush {
public:
    // SelectObject hands back the object it replaces, and those two are kept for the destructor. A
    // test may select something else in between, such as a stock pen, without upsetting the
    // clean-up.
    explicit PenAndBrush(HDC dc) : m_dc(dc) {
        m_pen = CreatePen(PS_SOLID, 1, kBlue);
        m_brush = CreateSolidBrush(kRed);
        m_oldPen = SelectObject(dc, m_pen);
        m_oldBrush = SelectObject(dc, m_brush);
    }
    ~PenAndBrush() {
        // The old objects go back first, because a GDI object must not be deleted while a DC has
        // it selected. The canvas must be declared before this object so that its DC is still
        // alive here.
        SelectObject(m_dc, m_oldPen);
        SelectObject(m_dc, m_oldBrush);
        DeleteObject(m_pen);
        DeleteObject(m_brush);
    }

private:
    // Borrowed from the canvas and not deleted here.
    HDC m_dc;
    HPEN m_pen;
    HBRUSH m_brush;
    HGDIOBJ m_oldPen;
    HGDIOBJ m_oldBrush;
};
}  // namespace

TEST(Shapes, FillRectCoversExactlyItsRectangleThroughViewport) {
    TestCanvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    SetViewportOrgEx(c.dc(), 3, 2, nullptr);
    RECT r{1, 1, 5, 4};  // device 4..8 x 3..6
    EXPECT_EQ(FillRect(c.dc(), &r, red), 1);
    EXPECT_EQ(c.Count(kRed), 4 * 3);
    // The same 12 as on the whole canvas, so no red pixel lies outside the expected box.
    EXPECT_EQ(c.Count(kRed, 4, 3, 8, 6), 12);
    EXPECT_EQ(c.At(4, 3), 0xFFFF0000u);  // opaque pixel, BGRA in memory
    DeleteObject(red);
}

TEST(Shapes, LinesLeaveOutTheirLastPoint) {
    TestCanvas c(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    MoveToEx(c.dc(), 1, 1, nullptr);
    LineTo(c.dc(), 5, 1);
    // From x = 1 up to but not including 5 gives columns 1 to 4.
    EXPECT_EQ(c.Count(kBlue), 4);
    EXPECT_EQ(c.Color(5, 1), kWhite);
    POINT p[] = {{1, 3}, {1, 6}, {4, 6}};
    Polyline(c.dc(), p, 3);
    // Counting from row 2 leaves out the first line. The way down gives rows 3 to 5 and the way
    // right columns 1 to 3, so the corner (1, 6) belongs to the second segment and is drawn once.
    EXPECT_EQ(c.Count(kBlue, 0, 2, 10, 10), 6);
    EXPECT_EQ(c.Color(1, 6), kBlue);
    EXPECT_EQ(c.Color(4, 6), kWhite);
    // A closed path draws every pixel of its outline once.
    TestCanvas frame(6, 6);
    SelectObject(frame.dc(), pen);
    POINT loop[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    Polyline(frame.dc(), loop, 5);
    EXPECT_EQ(frame.Count(kBlue), 16);
    EXPECT_EQ(frame.Color(4, 4), kBlue);
    EXPECT_EQ(frame.Color(2, 2), kWhite);
    // This canvas outlives the pen, which is deleted below, so its DC has to let go of it first.
    SelectObject(frame.dc(), GetStockObject(BLACK_PEN));
    // The current position follows LineTo only.
    POINT cur;
    // MoveToEx returns the position it replaces, which is still the end of the LineTo at (5, 1),
    // even though Polyline has drawn since.
    MoveToEx(c.dc(), 0, 0, &cur);
    EXPECT_EQ(cur.x, 5);
    SelectObject(c.dc(), old);
    DeleteObject(pen);
}

TEST(Shapes, DashedPenLeavesGaps) {
    TestCanvas c(40, 3);
    HPEN pen = CreatePen(PS_DASH, 1, kBlue);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 40, 1);
    int on = c.Count(kBlue);
    // The dash length is left open: more than 10 pixels show that dashes were drawn, and fewer
    // than 40 that there are gaps.
    EXPECT_GT(on, 10);
    EXPECT_LT(on, 40);
    SelectObject(c.dc(), old);
    DeleteObject(pen);
}

TEST(Shapes, RectangleOutlinesWithPenAndFillsWithBrush) {
    TestCanvas c(10, 10);
    PenAndBrush tools(c.dc());
    // The right and bottom edges are exclusive, so the outline runs over columns 1 to 5 and rows 1
    // to 4 and leaves 3 x 2 pixels for the brush.
    Rectangle(c.dc(), 1, 1, 6, 5);
    EXPECT_EQ(c.Count(kBlue), 2 * 5 + 2 * 2);  // frame of 5 x 4
    EXPECT_EQ(c.Count(kRed), 3 * 2);
    EXPECT_EQ(c.Color(5, 4), kBlue);
    EXPECT_EQ(c.Color(6, 5), kWhite);
    // Without a pen the fill ends one pixel short on the right and bottom.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 0, 6, 4, 9);
    // Rows 6 and up leave out the first shape. A box of 4 x 3 shrinks to 3 x 2 when there is no
    // pen.
    EXPECT_EQ(c.Count(kRed, 0, 6, 10, 10), 3 * 2);
}

TEST(Shapes, EllipseIsSymmetricAndInsideItsBox) {
    TestCanvas c(21, 21);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(c.dc(), brush);
    // A stock pen is not deleted, so it may stay selected; the brush made here has to be put back.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Ellipse(c.dc(), 2, 2, 19, 19);
    EXPECT_EQ(c.Color(10, 10), kRed);
    EXPECT_EQ(c.Color(2, 2), kWhite);
    EXPECT_EQ(c.Color(18, 18), kWhite);
    // The box [2,19) is centred on column 10, so column x must match column 20 - x, for example 2
    // and 18.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) EXPECT_EQ(c.Color(x, y), c.Color(20 - x, y)) << x << "," << y;
    RECT ink = c.InkBox(kWhite);
    EXPECT_EQ(ink.left, 2);
    // Column 18 is inked, so an ellipse without a pen still fills its box, unlike a rectangle.
    EXPECT_EQ(ink.right, 19);
    SelectObject(c.dc(), old);
    DeleteObject(brush);
}

TEST(Shapes, RoundRectCutsItsCorners) {
    TestCanvas c(20, 12);
    PenAndBrush tools(c.dc());
    RoundRect(c.dc(), 0, 0, 20, 12, 8, 8);
    EXPECT_EQ(c.Color(0, 0), kWhite);
    EXPECT_EQ(c.Color(19, 11), kWhite);
    EXPECT_EQ(c.Color(10, 0), kBlue);
    EXPECT_EQ(c.Color(0, 6), kBlue);
    EXPECT_EQ(c.Color(19, 6), kBlue);
    EXPECT_EQ(c.Color(10, 6), kRed);
}

TEST(Shapes, FrameRectAndFocusRect) {
    TestCanvas c(10, 10);
    HBRUSH brush = CreateSolidBrush(kRed);
    RECT r{2, 2, 7, 6};
    FrameRect(c.dc(), &r, brush);
    EXPECT_EQ(c.Count(kRed), 2 * 5 + 2 * 2);
    EXPECT_EQ(c.Color(3, 3), kWhite);
    DeleteObject(brush);

    TestCanvas f(10, 10);
    DrawFocusRect(f.dc(), &r);
    // The focus frame is dotted, so the test asks for some black pixels and not for a full
    // outline.
    EXPECT_GT(f.Count(RGB(0, 0, 0)), 4);
    EXPECT_EQ(f.Color(3, 3), kWhite);
    DrawFocusRect(f.dc(), &r);  // inverting twice erases it
    EXPECT_EQ(f.Count(kWhite), 100);
}

TEST(Shapes, RaisedEdgeUsesTheThreeDColoursAndAdjusts) {
    TestCanvas c(10, 10);
    RECT r{0, 0, 10, 10};
    // A raised edge is two one-pixel rings, the outer one checked at 0 and 9 and the inner one at
    // 1 and 8. BF_ADJUST therefore moves each side of r in by 2, and without BF_MIDDLE the inside
    // stays white.
    EXPECT_TRUE(DrawEdge(c.dc(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST));
    EXPECT_EQ(c.Color(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(c.Color(0, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(c.Color(9, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.Color(5, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.Color(0, 9), GetSysColor(COLOR_3DDKSHADOW));  // bottom-left corner
    EXPECT_EQ(c.Color(1, 1), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(c.Color(8, 5), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.Color(5, 5), kWhite);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);

    TestCanvas s(6, 6);
    RECT r2{0, 0, 6, 6};
    // The top edge takes rows 0 and 1, and the middle fills what is left, across the full width
    // since no side edge takes any of it.
    DrawEdge(s.dc(), &r2, EDGE_SUNKEN, BF_TOP | BF_MIDDLE);
    EXPECT_EQ(s.Color(3, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(s.Color(3, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(s.Color(3, 4), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(s.Color(0, 4), GetSysColor(COLOR_BTNFACE));  // no left edge asked for
}

TEST(Shapes, VerticalGradientReachesBothEndColours) {
    TestCanvas c(4, 11);
    // Vertex colours have 16 bits a channel with the 8-bit value in the high byte: 0x6400 is 100,
    // 0xC800 is 200 and 0xFF00 is 255.
    TRIVERTEX v[2] = {{0, 0, 0x0000, 0x6400, 0xFF00, 0}, {4, 11, 0xC800, 0x0000, 0xFF00, 0}};
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(GradientFill(c.dc(), v, 2, &g, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(c.Color(0, 0), RGB(0, 100, 255));
    EXPECT_EQ(c.Color(3, 10), RGB(200, 0, 255));
    // Row 5 is halfway between rows 0 and 10, so red is (0 + 200) / 2 and green (100 + 0) / 2.
    EXPECT_EQ(c.Color(2, 5), RGB(100, 50, 255));
    TestCanvas h(11, 2);
    TRIVERTEX vh[2] = {v[0], v[1]};
    vh[1].x = 11;
    vh[1].y = 2;
    GradientFill(h.dc(), vh, 2, &g, 1, GRADIENT_FILL_RECT_H);
    EXPECT_EQ(h.Color(10, 1), RGB(200, 0, 255));
    EXPECT_EQ(h.Color(5, 0), RGB(100, 50, 255));
    EXPECT_FALSE(GradientFill(c.dc(), v, 1, &g, 1, GRADIENT_FILL_RECT_V));  // vertex index out of range
}

TEST(Shapes, PatternBrushFollowsBrushOrigin) {
    // 2 x 2 pattern: red, blue / blue, red.
    uint32_t* bits = nullptr;
    HBITMAP pattern = MakeDib32(2, 2, false, &bits);
    bits[0] = bits[3] = 0xFFFF0000u;
    bits[1] = bits[2] = 0xFF0000FFu;
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);  // the brush keeps its own copy
    TestCanvas c(4, 4);
    RECT all{0, 0, 4, 4};
    FillRect(c.dc(), &all, brush);
    EXPECT_EQ(c.Color(0, 0), kRed);
    EXPECT_EQ(c.Color(1, 0), kBlue);
    EXPECT_EQ(c.Color(3, 3), kRed);
    POINT old;
    SetBrushOrgEx(c.dc(), 1, 0, &old);
    FillRect(c.dc(), &all, brush);
    // With the origin at 1, column 0 takes the pattern's column 1, so the two colours change
    // places.
    EXPECT_EQ(c.Color(0, 0), kBlue);
    EXPECT_EQ(c.Color(1, 0), kRed);
    // Brush origin is in device units: the viewport does not move the pattern.
    SetBrushOrgEx(c.dc(), 0, 0, nullptr);
    SetViewportOrgEx(c.dc(), 1, 0, nullptr);
    // With the viewport at 1 this is device 0 to 4. A pattern that moved with the viewport would
    // put blue at (0, 0).
    RECT left{-1, 0, 3, 4};
    FillRect(c.dc(), &left, brush);
    EXPECT_EQ(c.Color(0, 0), kRed);
    DeleteObject(brush);
}

TEST(Shapes, SetPixelAndGetPixelObeyTheClip) {
    TestCanvas c(5, 5);
    EXPECT_EQ(SetPixel(c.dc(), 2, 2, kRed), kRed);
    EXPECT_EQ(GetPixel(c.dc(), 2, 2), kRed);
    // Outside the bitmap or the clip nothing is written, and the return value says so instead of
    // giving a colour.
    EXPECT_EQ(SetPixel(c.dc(), 9, 2, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc(), -1, 0), CLR_INVALID);
    ExcludeClipRect(c.dc(), 0, 0, 1, 1);
    EXPECT_EQ(SetPixel(c.dc(), 0, 0, kRed), CLR_INVALID);
    EXPECT_EQ(c.Color(0, 0), kWhite);
}

TEST(Shapes, PatBltRasterOperations) {
    TestCanvas c(4, 1, RGB(10, 20, 30));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(c.dc(), brush);
    PatBlt(c.dc(), 0, 0, 1, 1, PATCOPY);
    PatBlt(c.dc(), 1, 0, 1, 1, DSTINVERT);
    PatBlt(c.dc(), 2, 0, 1, 1, BLACKNESS);
    PatBlt(c.dc(), 3, 0, 1, 1, PATINVERT);
    EXPECT_EQ(c.Color(0, 0), RGB(1, 2, 3));
    // Inversion takes each channel from 255: 245, 235 and 225.
    EXPECT_EQ(c.Color(1, 0), RGB(245, 235, 225));
    EXPECT_EQ(c.Color(2, 0), RGB(0, 0, 0));
    // PATINVERT is the exclusive or of brush and pixel, here 11, 22 and 29.
    EXPECT_EQ(c.Color(3, 0), RGB(10 ^ 1, 20 ^ 2, 30 ^ 3));
    EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 1, 1, SRCCOPY));  // needs a source
    SelectObject(c.dc(), old);
    DeleteObject(brush);
}

TEST(Shapes, ExtremeCoordinatesAreClippedNotFatal) {
    TestCanvas c(8, 8);
    // The smallest int is written as a sum because 2147483648 does not fit an int.
    const int big = 0x7FFFFFFF, small = -0x7FFFFFFF - 1;
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    MoveToEx(c.dc(), small, 4, nullptr);
    // The length of this line, 2^32 - 1, does not fit an int, so it has to be cut to the canvas
    // without computing that length in 32 bits.
    LineTo(c.dc(), big, 4);  // a line across the whole canvas, cut to it
    EXPECT_EQ(c.Count(kBlue), 8);
    SelectObject(c.dc(), old);
    DeleteObject(pen);
    SetViewportOrgEx(c.dc(), 5, 5, nullptr);
    RECT huge{small, small, big, big};
    HBRUSH red = CreateSolidBrush(kRed);
    // Adding the viewport's 5 to the right edge would overflow an int, yet the fill still has to
    // cover all 64 pixels.
    EXPECT_EQ(FillRect(c.dc(), &huge, red), 1);
    EXPECT_EQ(c.Count(kRed), 64);
    // An ellipse of this size is refused, while the calls below report success; for those the
    // return value alone is checked.
    EXPECT_FALSE(Ellipse(c.dc(), small, small, big, big));
    EXPECT_TRUE(PatBlt(c.dc(), big, big, small, small, WHITENESS));
    EXPECT_TRUE(StretchBlt(c.dc(), small, 0, big, 4, c.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_TRUE(TextOutW(c.dc(), big, big, u"x", 1));
    TRIVERTEX v[2] = {{small, small, 0, 0, 0, 0}, {big, big, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT g{0, 1};
    EXPECT_TRUE(GradientFill(c.dc(), v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    DeleteObject(red);
}
