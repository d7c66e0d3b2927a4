// Draws a small gallery of text, shapes and blending onto a surface and saves
// it as a PNG in a temporary folder of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jux/Surface.h>

#include "GdiTestUtil.h"

namespace {
// A negative height asks for a character height rather than a cell height. The copy includes the
// terminator and has no bound, so a face name may have at most 31 units to fit lfFaceName. The
// caller deletes the font.
HFONT Font(const char16_t* face, LONG height, LONG weight, bool italic) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    std::memcpy(lf.lfFaceName, face, sizeof(char16_t) * (std::char_traits<char16_t>::length(face) + 1));
    return CreateFontIndirectW(&lf);
}
}  // namespace

TEST(Gallery, SavesAPicture) {
    const int w = 320, h = 240;
    // The surface points into this vector, which must therefore keep its storage until the drawing
    // and saving are done.
    std::vector<uint32_t> pixels(w * h);
    jux::Surface surface{pixels.data(), w, h, w};
    HDC screen = jux::CreateSurfaceDC(&surface, {0, 0}, RECT{0, 0, w, h});

    // Off-screen, as the windows paint: a memory DC blitted in one step.
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP buffer = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldBitmap = SelectObject(mem, buffer);
    // TRIVERTEX channels are 16 bits wide, so 0xFF00 stands for 255. The fade runs from the first
    // vertex at y 0 to the second at y 40 and covers the header band alone.
    TRIVERTEX v[2] = {{0, 0, 0xE000, 0xE800, 0xFF00, 0}, {w, 40, 0x8000, 0xA000, 0xE000, 0}};
    GRADIENT_RECT g{0, 1};
    RECT all{0, 0, w, h};
    FillRect(mem, &all, GetSysColorBrush(COLOR_WINDOW));
    GradientFill(mem, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
    RECT header{0, 0, w, 40};
    DrawEdge(mem, &header, EDGE_RAISED, BF_RECT);
    // Without this each text line would paint a background box over the gradient.
    SetBkMode(mem, TRANSPARENT);

    struct Line {
        const char16_t* face;
        LONG height;
        LONG weight;
        bool italic;
        COLORREF color;
        const char16_t* text;
    };
    const Line lines[] = {
        {u"Tahoma", -18, FW_BOLD, false, RGB(0, 0, 0), u"Contacts \x2014 Online"},
        {u"Tahoma", -13, FW_NORMAL, false, RGB(0, 90, 0), u"Alice: see you at 5? \x041F\x0440\x0438\x0432\x0435\x0442!"},
        {u"Tahoma", -13, FW_NORMAL, true, RGB(90, 90, 90), u"Bob is typing\x2026"},
        {u"Courier New", -13, FW_NORMAL, false, RGB(0, 0, 160), u"fixed: 0123456789"},
    };
    int y = 10;
    for (const Line& line : lines) {
        HFONT f = Font(line.face, line.height, line.weight, line.italic);
        HGDIOBJ old = SelectObject(mem, f);
        SetTextColor(mem, line.color);
        RECT r{8, y, w - 8, y + 30};
        // DrawTextW returns the height of the text, so the next line starts 6 pixels below this
        // one whatever its font. The -1 means the text ends at its null.
        y += DrawTextW(mem, line.text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX) + 6;
        SelectObject(mem, old);
        DeleteObject(f);
    }
    // The column starts below the last line drawn and is 142 pixels wide, narrow enough to force
    // breaks.
    RECT wrap{8, y, 150, h};
    DrawTextW(mem, u"A longer message that wraps inside its column at the spaces.", -1, &wrap, DT_WORDBREAK);

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(255, 220, 120));
    HGDIOBJ oldPen = SelectObject(mem, pen);
    HGDIOBJ oldBrush = SelectObject(mem, brush);
    Ellipse(mem, 170, 120, 230, 180);
    RoundRect(mem, 240, 120, 310, 180, 16, 16);
    MoveToEx(mem, 160, 190, nullptr);
    LineTo(mem, 310, 230);

    // A half-transparent premultiplied square over everything.
    uint32_t* bits = nullptr;
    HBITMAP dib = MakeDib32(60, 60, true, &bits);
    // In premultiplied form a colour channel cannot exceed alpha, so blue 128 at alpha 128 is full
    // blue at half strength.
    for (int i = 0; i < 60 * 60; ++i) bits[i] = 0x80000080u;  // blue 128, alpha 128
    HDC src = CreateCompatibleDC(mem);
    HGDIOBJ oldSrc = SelectObject(src, dib);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(mem, 200, 150, 60, 60, src, 0, 0, 60, 60, bf);

    // Until this copy the surface holds none of the drawing, so saving has to come after it.
    BitBlt(screen, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    char folder[] = "/tmp/jux_gallery_XXXXXX";
    // mkdtemp replaces the X characters in place, which is why folder is a writable array and not
    // a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string picture = std::string(folder) + "/gallery.png";
    ASSERT_TRUE(jux::SaveSurfacePng(surface, picture.c_str()));
    FILE* f = std::fopen(picture.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    EXPECT_GT(std::ftell(f), 2000);
    std::fclose(f);
    std::remove(picture.c_str());
    // rmdir removes empty folders only, so the picture has to go first.
    rmdir(folder);
    EXPECT_FALSE(jux::SaveSurfacePng(surface, "/nonexistent-folder/gallery.png"));

    // Each DC gets its original objects back before the ones made here are deleted.
    SelectObject(src, oldSrc);
    DeleteDC(src);
    DeleteObject(dib);
    SelectObject(mem, oldPen);
    SelectObject(mem, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    SelectObject(mem, oldBitmap);
    DeleteObject(buffer);
    DeleteDC(mem);
    DeleteDC(screen);
}
