// Drawing from several threads at once: each paints frames into its own DIB
// with shared fonts and brushes while the others do the same.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "GdiTestUtil.h"

namespace {

// Paints one frame and returns a checksum of its pixels.
uint64_t PaintFrame(HFONT font, HBRUSH brush, int frame) {
    // Each call draws on canvases of its own, so the font and brush passed in are the only objects
    // shared between threads.
    TestCanvas c(64, 32);
    RECT r{0, 0, 64, 32};
    FillRect(c.dc(), &r, brush);
    SelectObject(c.dc(), font);
    SetBkMode(c.dc(), TRANSPARENT);
    // Red follows the frame number, up to 190 for frame 19, so frames differ in colour as well as
    // in text.
    SetTextColor(c.dc(), RGB(frame * 10, 0, 0));
    wchar_t digits[8];
    char16_t text[8];
    int n = swprintf(digits, 8, L"%d", frame);
    // The loop runs to n inclusive so that the terminator is copied too; DrawTextW gets length -1
    // and relies on it.
    for (int i = 0; i <= n; ++i) text[i] = static_cast<char16_t>(digits[i]);
    DrawTextW(c.dc(), text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    TestCanvas small(16, 8);
    StretchBlt(small.dc(), 0, 0, 16, 8, c.dc(), 0, 0, 64, 32, SRCCOPY);
    // The shared font is deselected before the canvas goes away, so no DC still holds it when the
    // test deletes it.
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    uint64_t sum = 0;
    // Multiplying before each addition makes the sum depend on pixel order, not just on which
    // colours occur.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) sum = sum * 31 + small.At(x, y);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) sum = sum * 131 + c.At(x, y);
    return sum;
}

}  // namespace

TEST(Threads, FramesPaintedInParallelMatchTheSerialOnes) {
    LOGFONTW lf{};
    lf.lfHeight = -14;
    std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
    HFONT font = CreateFontIndirectW(&lf);
    HBRUSH brush = CreateSolidBrush(RGB(240, 240, 200));
    const int frames = 20;
    std::vector<uint64_t> expected(frames);
    // The single-threaded results are computed first and serve as the reference.
    for (int i = 0; i < frames; ++i) expected[i] = PaintFrame(font, brush, i);

    const int threads = 4;
    // Each worker writes only its own row, sized beforehand, so the results need no lock.
    std::vector<std::vector<uint64_t>> got(threads, std::vector<uint64_t>(frames));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < frames; ++i) got[t][i] = PaintFrame(font, brush, i);
        });
    for (auto& w : workers) w.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(got[t], expected) << t;
    DeleteObject(font);
    DeleteObject(brush);
}

TEST(Threads, ObjectsMadeAndDeletedOnOtherThreads) {
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                HBRUSH b = CreateSolidBrush(RGB(t, i, 0));
                // At i = 0 the region is empty and clips the whole fill; from i = 8 it covers the
                // bitmap.
                HRGN r = CreateRectRgn(0, 0, i, i);
                HDC dc = CreateCompatibleDC(nullptr);
                HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
                HGDIOBJ old = SelectObject(dc, bm);
                SelectClipRgn(dc, r);
                RECT all{0, 0, 8, 8};
                FillRect(dc, &all, b);
                // The bitmap must leave the DC before it is deleted.
                SelectObject(dc, old);
                DeleteObject(bm);
                DeleteDC(dc);
                DeleteObject(r);
                DeleteObject(b);
            }
        });
    for (auto& w : workers) w.join();
    SUCCEED();
}
