// Regions, DC clipping and DCs over display surfaces.
#include <gtest/gtest.h>

#include <vector>

#include <jux/Surface.h>

#include "GdiTestUtil.h"

// Builds GDI regions, limits DCs with them and judges the result by probing points, reading boxes
// and counting painted pixels. The clip tests set a limit first and then fill a larger area, so
// the number of coloured pixels shows what the limit let through. The surface tests draw through a
// DC bound to a pixel array owned by the test and read that array directly. Handles are selected
// out where needed and deleted at the end, and the test that changes the screen density puts it
// back.
TEST(Region, CombineModes) {
    struct Case {
        int mode;
        // What CombineRgn returns for the mode. AND leaves the single square [5,10) x [5,10) and
        // COPY leaves A itself, so both are simple; the other modes leave shapes that take several
        // rectangles.
        int complexity;
        bool inA, inB, inBoth;
    };
    // A = [0,10) x [0,10), B = [5,15) x [5,15); probes: (2,2) only in A,
    // (12,12) only in B, (7,7) in both.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, false, false, true},
        {RGN_OR, COMPLEXREGION, true, true, true},
        {RGN_DIFF, COMPLEXREGION, true, false, false},
        {RGN_XOR, COMPLEXREGION, true, true, false},
        {RGN_COPY, SIMPLEREGION, true, false, true},
    };
    for (const Case& c : cases) {
        HRGN a = CreateRectRgn(0, 0, 10, 10);
        HRGN b = CreateRectRgn(5, 5, 15, 15);
        HRGN d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.complexity) << c.mode;
        EXPECT_EQ(PtInRegion(d, 2, 2), c.inA) << c.mode;
        EXPECT_EQ(PtInRegion(d, 12, 12), c.inB) << c.mode;
        EXPECT_EQ(PtInRegion(d, 7, 7), c.inBoth) << c.mode;
        // Right and bottom edges are exclusive. A ends at column 9 and B starts at row 5, so (10,
        // 2) is outside both and no mode may bring it in.
        EXPECT_FALSE(PtInRegion(d, 10, 2));
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(d);
    }
}

TEST(Region, OffsetBoxAndRectTests) {
    HRGN r = CreateRectRgn(10, 10, 0, 0);  // corners in any order
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    // The corners were put in order as [0,10) x [0,10), so after this move the region covers
    // [5,15) x [-5,5), which the probes below rely on.
    EXPECT_EQ(OffsetRgn(r, 5, -5), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(r, 5, -5));
    EXPECT_FALSE(PtInRegion(r, 4, 0));
    RECT touching{15, 0, 20, 5};
    // Starts at (14, 4), the last pixel inside the region, so one shared pixel counts as an
    // overlap. The other rectangle starts at the exclusive edge 15 and shares none.
    RECT overlapping{14, 4, 20, 5};
    EXPECT_FALSE(RectInRegion(r, &touching));
    EXPECT_TRUE(RectInRegion(r, &overlapping));
    SetRectRgn(r, 0, 0, 0, 0);
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    // Zero width makes this region empty whatever its height, and empty regions compare equal even
    // when their coordinates differ.
    HRGN same = CreateRectRgn(1, 1, 1, 9);
    EXPECT_TRUE(EqualRgn(r, same));
    DeleteObject(r);
    DeleteObject(same);
    EXPECT_EQ(CombineRgn(nullptr, nullptr, nullptr, RGN_OR), ERROR);
}

TEST(Clip, SelectedRegionIntersectAndExclude) {
    TestCanvas c(20, 10);
    HRGN a = CreateRectRgn(0, 0, 5, 10);
    HRGN b = CreateRectRgn(10, 0, 15, 10);
    // The destination may also be a source. Afterwards a holds two separate strips, columns 0 to 4
    // and 10 to 14.
    CombineRgn(a, a, b, RGN_OR);
    EXPECT_EQ(SelectClipRgn(c.dc(), a), COMPLEXREGION);
    DeleteObject(a);  // the DC keeps its own copy
    DeleteObject(b);
    ExcludeClipRect(c.dc(), 0, 0, 20, 2);
    IntersectClipRect(c.dc(), 1, 0, 20, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 20, 10};
    FillRect(c.dc(), &all, red);
    // The intersection takes column 0 from the first strip and the exclusion takes rows 0 and 1
    // from both, which leaves 4 and 5 columns of 8 rows, 72 pixels.
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), (4 + 5) * 8);
    EXPECT_EQ(c.Color(0, 5), RGB(255, 255, 255));
    EXPECT_EQ(c.Color(7, 5), RGB(255, 255, 255));
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 15);
    // A null region drops the whole clip, the excluded and intersected rectangles included, so the
    // box grows back to the canvas.
    SelectClipRgn(c.dc(), nullptr);
    EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 20);
    DeleteObject(red);
}

TEST(Clip, LogicalClipFollowsViewportAndSaveRestore) {
    TestCanvas c(10, 10);
    SetViewportOrgEx(c.dc(), 2, 2, nullptr);
    // Saved after the viewport moved but before the clip was set, so restoring lifts the clip and
    // keeps the origin.
    int saved = SaveDC(c.dc());
    IntersectClipRect(c.dc(), 0, 0, 2, 2);  // device 2..4
    RECT box;
    GetClipBox(c.dc(), &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 2);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT big{-5, -5, 20, 20};
    FillRect(c.dc(), &big, red);
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 4);
    EXPECT_EQ(c.Color(2, 2), RGB(255, 0, 0));
    ASSERT_TRUE(RestoreDC(c.dc(), saved));
    FillRect(c.dc(), &big, red);
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 100);
    EXPECT_FALSE(RestoreDC(c.dc(), 1));  // nothing left to restore
    DeleteObject(red);
}

TEST(SurfaceDc, DrawsAtItsOriginInsideItsClip) {
    std::vector<uint32_t> pixels(30 * 20, 0xFF000000u);
    jux::Surface surface{pixels.data(), 30, 20, 30};
    HDC dc = jux::CreateSurfaceDC(&surface, {10, 5}, RECT{10, 5, 20, 10});
    ASSERT_NE(dc, nullptr);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{-100, -100, 100, 100};
    FillRect(dc, &all, white);
    int count = 0;
    for (uint32_t p : pixels) count += p == 0xFFFFFFFFu;
    EXPECT_EQ(count, 10 * 5);
    // The DC's origin is surface pixel (10, 5), index 160 at 30 pixels a row. The pixel right
    // above it, index 130, lies outside the clip.
    EXPECT_EQ(pixels[5 * 30 + 10], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[4 * 30 + 10], 0xFF000000u);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 5);

    // Moved: the DC's own clip region moves along with its origin.
    IntersectClipRect(dc, 0, 0, 2, 2);
    jux::SetSurfaceDCGeometry(dc, {0, 0}, RECT{0, 0, 30, 20});
    FillRect(dc, &all, white);
    count = 0;
    for (uint32_t p : pixels) count += p == 0xFFFFFFFFu;
    // The first 50 white pixels stay and the moved clip adds 2 x 2 at the surface's corner. A clip
    // left at (10, 5) would repaint white pixels and the count would stay 50.
    EXPECT_EQ(count, 10 * 5 + 4);
    EXPECT_EQ(pixels[1 * 30 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2], 0xFF000000u);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    DeleteDC(dc);
}

TEST(SurfaceDc, DpiForNewDcs) {
    int before = jux::GetScreenDpi();
    jux::SetScreenDpi(192);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 192);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 192);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    DeleteDC(dc);
    jux::SetScreenDpi(before);
}

TEST(Region, FillAndFrameFollowTheRectangles) {
    TestCanvas c(12, 6);
    HRGN a = CreateRectRgn(0, 0, 4, 6);
    HRGN b = CreateRectRgn(4, 2, 10, 6);  // an L shape
    CombineRgn(a, a, b, RGN_OR);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_TRUE(FrameRgn(c.dc(), a, red, 1, 1));
    EXPECT_EQ(c.Color(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.Color(3, 1), RGB(255, 0, 0));   // inner corner edge
    EXPECT_EQ(c.Color(5, 2), RGB(255, 0, 0));   // top edge of the foot
    EXPECT_EQ(c.Color(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(c.Color(5, 4), RGB(255, 255, 255));
    EXPECT_EQ(c.Color(11, 3), RGB(255, 255, 255));
    ASSERT_TRUE(FillRgn(c.dc(), a, red));
    // Upright and foot are 24 pixels each. The frame drawn before lies inside the region, so it
    // adds nothing to the count.
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 4 * 6 + 6 * 4);
    DeleteObject(red);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(Clip, ClipSetBeforeTheBitmapStillApplies) {
    HDC dc = CreateCompatibleDC(nullptr);
    // No bitmap is selected yet, so the DC has to keep this clip until the 8 x 8 one arrives; the
    // fill then reaches 4 x 4 pixels.
    IntersectClipRect(dc, 2, 2, 6, 6);
    uint32_t* bits = nullptr;
    HBITMAP dib = MakeDib32(8, 8, false, &bits);
    HGDIOBJ old = SelectObject(dc, dib);
    RECT all{0, 0, 8, 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    int black = 0;
    for (int i = 0; i < 64; ++i) black += bits[i] == 0xFF000000u;
    EXPECT_EQ(black, 16);
    EXPECT_EQ(bits[2 * 8 + 2], 0xFF000000u);
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

TEST(Region, DataListsTheRectanglesAndClipCombines) {
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(8, 0, 12, 4);
    CombineRgn(a, a, b, RGN_OR);
    // Without a buffer the call returns the size needed, which the second call must be given.
    DWORD need = GetRegionData(a, 0, nullptr);
    ASSERT_EQ(need, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    std::vector<char> buffer(need);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    ASSERT_EQ(GetRegionData(a, need, data), need);
    EXPECT_EQ(data->rdh.nCount, 2u);
    EXPECT_EQ(data->rdh.rcBound.right, 12);

    TestCanvas c(12, 4);
    SelectClipRgn(c.dc(), a);
    ExtSelectClipRgn(c.dc(), b, RGN_DIFF);
    // The difference left columns 0 to 3; moved by one they are 1 to 4, so column 0 stays white
    // and column 4 turns black.
    OffsetClipRgn(c.dc(), 1, 0);
    RECT all{0, 0, 12, 4};
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Count(RGB(0, 0, 0)), 16);
    EXPECT_EQ(c.Color(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(c.Color(4, 0), RGB(0, 0, 0));
    DeleteObject(a);
    DeleteObject(b);
}
