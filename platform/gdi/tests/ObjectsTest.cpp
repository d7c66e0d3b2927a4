// Objects: description, selection, deletion, stock objects, DC state, icons,
// system colours and the rectangle helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GdiTestUtil.h"

TEST(Objects, DescribeBitmapsFontsBrushesAndPens) {
    uint32_t* bits = nullptr;
    HBITMAP dib = MakeDib32(7, 5, true, &bits);
    DIBSECTION ds{};
    // The return value is the number of bytes written, which tells a DIB section from a plain
    // bitmap.
    ASSERT_EQ(GetObjectW(dib, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmWidth, 7);
    EXPECT_EQ(ds.dsBm.bmHeight, 5);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    // The positive height shows that the description keeps the bottom-up order asked for.
    EXPECT_EQ(ds.dsBmih.biHeight, 5);
    EXPECT_EQ(ds.dsBmih.biWidth, 7);

    HBITMAP ddb = CreateCompatibleBitmap(nullptr, 3, 4);
    BITMAP bm{};
    // A plain bitmap answers with a BITMAP even when asked for a DIBSECTION.
    EXPECT_EQ(GetObjectW(ddb, sizeof(DIBSECTION), &ds), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectW(ddb, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 4);
    // A device-dependent bitmap does not expose its pixel memory.
    EXPECT_EQ(bm.bmBits, nullptr);

    LOGFONTW lf{};
    lf.lfHeight = -17;
    lf.lfWeight = FW_BOLD;
    std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
    HFONT font = CreateFontIndirectW(&lf);
    LOGFONTW back{};
    // Five 4-byte LONGs, eight single bytes and 32 two-byte characters make 20 + 8 + 64 = 92.
    EXPECT_EQ(GetObjectW(font, sizeof(back), &back), 92);
    // Comparing whole records works because lf was zeroed, so the tail of the face name after the
    // terminator is defined too.
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof(lf)), 0);

    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof(lb), &lb);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_DASH, 2, RGB(4, 5, 6));
    LOGPEN lp{};
    GetObjectW(pen, sizeof(lp), &lp);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(GetObjectW(nullptr, sizeof(lp), &lp), 0);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(dib), static_cast<HGDIOBJ>(ddb), static_cast<HGDIOBJ>(font),
                      static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(pen)})
        EXPECT_TRUE(DeleteObject(o));
}

TEST(Objects, BadDibDescriptionsAreRefused) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 7, BI_RGB, 0, 0, 0, 0, 0};
    // Starts as a non-null dummy, so the check below proves that a failed call clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 32;
    // The depth is valid again, so the width is now what gets refused. A negative height has a
    // meaning, a negative width has none.
    info.bmiHeader.biWidth = -4;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // At 4 rows of 4-byte pixels this comes to just 16 MiB, yet a row 1048576 pixels wide is still
    // expected to be refused.
    info.bmiHeader.biWidth = 1 << 20;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // A good width goes back in, so that the header size is what the next call trips over.
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biSize = 0x7FFFFFFF;  // would put the palette far outside the record
    info.bmiHeader.biBitCount = 8;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(Objects, SelectionDeletionAndStockObjects) {
    TestCanvas c(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc(), brush);
    // A new DC starts with the stock white brush, and SelectObject hands back whatever it
    // replaces.
    EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), brush);
    // Deleting a selected brush invalidates the handle; drawing stays safe.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_TRUE(PatBlt(c.dc(), 0, 0, 2, 2, PATCOPY));
    // The DC still paints with the deleted brush's red although the handle itself is dead, as the
    // failed second delete and the failed selection show.
    EXPECT_EQ(c.Color(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(SelectObject(c.dc(), brush), nullptr);
    SelectObject(c.dc(), old);
    // Stock objects survive deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), static_cast<DWORD>(OBJ_FONT));
    LOGFONTW fixed{};
    GetObjectW(GetStockObject(SYSTEM_FIXED_FONT), sizeof(fixed), &fixed);
    EXPECT_EQ(std::u16string(fixed.lfFaceName), u"Courier New");
    EXPECT_EQ(GetStockObject(999), nullptr);
    // A null brush paints nothing.
    RECT r{0, 0, 4, 4};
    // (0, 0) is still red from the PatBlt above, so an unchanged pixel shows that the fill drew
    // nothing.
    FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(c.Color(0, 0), RGB(255, 0, 0));
    // A brush handle passed as a DC must be rejected by its type, and a made-up handle must fail
    // without being followed.
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(brush)));
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(0x1234), GetStockObject(BLACK_PEN)), nullptr);
}

TEST(Objects, MemoryDcStartsWithADefaultBitmapItGivesBack) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ original = SelectObject(dc, bitmap);
    ASSERT_NE(original, nullptr);
    BITMAP bm{};
    GetObjectW(original, sizeof(bm), &bm);
    // The default bitmap is a 1 x 1 monochrome one.
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // (7, 7) exists only because the 8 x 8 bitmap is selected. SetPixel returns the colour it
    // actually set.
    EXPECT_EQ(SetPixel(dc, 7, 7, RGB(1, 2, 3)), RGB(1, 2, 3));
    // Selecting the original back frees the bitmap for the DeleteObject below.
    EXPECT_EQ(SelectObject(dc, original), bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);  // nothing to draw on
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(Objects, SaveAndRestoreTheDcState) {
    TestCanvas c(4, 4);
    SetTextColor(c.dc(), RGB(1, 1, 1));
    SetBkMode(c.dc(), TRANSPARENT);
    // SaveDC returns the level of the saved state, which RestoreDC can name later even when more
    // states lie on top of it.
    int first = SaveDC(c.dc());
    SetTextColor(c.dc(), RGB(2, 2, 2));
    SetViewportOrgEx(c.dc(), 5, 5, nullptr);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SaveDC(c.dc());
    SetBkMode(c.dc(), OPAQUE);
    // -1 means the latest save, so this undoes OPAQUE alone; the second text colour was set before
    // that save and stays.
    EXPECT_TRUE(RestoreDC(c.dc(), -1));
    EXPECT_EQ(GetBkMode(c.dc()), TRANSPARENT);
    EXPECT_EQ(GetTextColor(c.dc()), RGB(2, 2, 2));
    // Going back to the first level undoes the text colour, the viewport origin and the brush
    // together.
    EXPECT_TRUE(RestoreDC(c.dc(), first));
    EXPECT_EQ(GetTextColor(c.dc()), RGB(1, 1, 1));
    POINT org;
    GetViewportOrgEx(c.dc(), &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    // Restoring a level also removes it from the stack, so it cannot be used twice.
    EXPECT_FALSE(RestoreDC(c.dc(), first));
}

TEST(Objects, SystemColourBrushes) {
    TestCanvas c(2, 1);
    RECT r{0, 0, 1, 1};
    FillRect(c.dc(), &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(c.Color(0, 0), GetSysColor(COLOR_HIGHLIGHT));
    RECT r2{1, 0, 2, 1};
    // FillRect also takes a system colour index plus one in place of a brush handle. The added one
    // keeps index 0 apart from a null handle.
    FillRect(c.dc(), &r2, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(c.Color(1, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_WINDOW)));  // ignored
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_WINDOW)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
}

TEST(Objects, IconsWithAlphaAndWithMask) {
    // 2 x 1 colour: opaque red, half-transparent blue (straight alpha).
    uint32_t* bits = nullptr;
    HBITMAP color = MakeDib32(2, 1, false, &bits);
    bits[0] = 0xFFFF0000u;
    bits[1] = 0x800000FFu;
    const uint8_t maskBits[2] = {0, 0};
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
    ICONINFO info{TRUE, 0, 0, mask, color};
    // The icon keeps its own copies, so the test still owns color and mask, reuses color below and
    // deletes them at the end.
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    TestCanvas c(4, 2);
    EXPECT_TRUE(DrawIcon(c.dc(), 1, 1, icon));
    EXPECT_EQ(c.Color(1, 1), RGB(255, 0, 0));
    // The blue has alpha 128 and lies on white: red and green become 255 * 127 / 255 = 127, and
    // blue is 128 + 127 = 255.
    EXPECT_EQ(c.Color(2, 1), RGB(127, 127, 255));
    // The 2 x 1 icon is stretched to 4 x 1, so x 1 still falls in the left, red half.
    EXPECT_TRUE(DrawIconEx(c.dc(), 0, 0, icon, 4, 1, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.Color(1, 0), RGB(255, 0, 0));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));

    // Opaque colours with a mask: mask bit 1 keeps the screen.
    bits[0] = 0x00FF0000u;
    bits[1] = 0x00000000u;
    // 0x40 is 0100 0000, which sets the bit of the second pixel; that one keeps the canvas green.
    const uint8_t keep[2] = {0x40, 0};
    HBITMAP mask2 = CreateBitmap(2, 1, 1, 1, keep);
    ICONINFO info2{TRUE, 0, 0, mask2, color};
    HICON icon2 = CreateIconIndirect(&info2);
    TestCanvas d(2, 1, RGB(0, 200, 0));
    DrawIcon(d.dc(), 0, 0, icon2);
    EXPECT_EQ(d.Color(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(d.Color(1, 0), RGB(0, 200, 0));
    DestroyIcon(icon2);
    for (HBITMAP b : {color, mask, mask2}) DeleteObject(b);
}

TEST(Rects, Helpers) {
    RECT a, b, out;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 5, 15, 20);
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_TRUE(EqualRect(&out, &(const RECT&)RECT{5, 5, 10, 10}));
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    // The union takes the larger bottom edge, 20 from b.
    EXPECT_EQ(out.bottom, 20);
    RECT far{20, 20, 30, 30};
    // Rectangles that do not meet return FALSE and leave the output empty rather than unchanged.
    EXPECT_FALSE(IntersectRect(&out, &a, &far));
    EXPECT_TRUE(IsRectEmpty(&out));
    OffsetRect(&a, 2, 3);
    EXPECT_EQ(a.left, 2);
    EXPECT_EQ(a.bottom, 13);
    // After the offset a is {2, 3, 12, 13}. Growing by 1 across and shrinking by 1 down makes it
    // {1, 4, 13, 12}.
    InflateRect(&a, 1, -1);
    EXPECT_EQ(a.left, 1);
    EXPECT_EQ(a.top, 4);
    // The left and top edges belong to the rectangle, the right and bottom ones do not.
    EXPECT_TRUE(PtInRect(&a, POINT{1, 4}));
    EXPECT_FALSE(PtInRect(&a, POINT{a.right, 5}));
    RECT empty{0, 0, 0, 0};
    // An empty rectangle is left out of the union; otherwise its corner at 0, 0 would stretch the
    // result.
    EXPECT_TRUE(UnionRect(&out, &empty, &b));
    EXPECT_TRUE(EqualRect(&out, &b));
    SetRectEmpty(&out);
    EXPECT_TRUE(IsRectEmpty(&out));
    CopyRect(&out, &b);
    EXPECT_TRUE(EqualRect(&out, &b));
    RECT top{0, 0, 10, 4}, whole{0, 0, 10, 10};
    // The part removed spans the full width, so what remains is still one rectangle, {0, 4, 10,
    // 10}.
    EXPECT_TRUE(SubtractRect(&out, &whole, &top));
    EXPECT_EQ(out.top, 4);
}
