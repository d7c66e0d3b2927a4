// Drawing speed: a full list repaint through an off-screen buffer, and text
// drawn and measured line by line with a warm glyph cache. Each benchmark
// reports its time per iteration in ms beside its target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <jux/Surface.h>
#include <windows.h>

namespace {

// Three benchmarks time GDI calls on objects they create themselves. The repaint benchmark
// composes a whole list in a memory bitmap and copies it to a surface laid over a vector, while
// the two text benchmarks share one drawing target and one set of lines. Each finishes its setup
// before constructing the timer, because the clock starts there, and reports straight after its
// loop, before the cleanup. The helpers hand out raw handles that the caller must delete.
HBITMAP Icon(int size, uint32_t colour, HDC* dc) {
    BITMAPINFO info{};
    // The positive height makes the rows run bottom-up, which doesn't show because the disc is
    // symmetric. Rows of 32-bit pixels need no padding, so y * size + x finds a pixel.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* raw = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    auto* bits = static_cast<uint32_t*>(raw);
    // A disc with soft edges, premultiplied.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Doubled coordinates keep the centre between pixels in whole numbers, with r as the
            // squared diameter. For size 16, r is 256 and the solid part ends at 192: in row 8, x
            // = 0 gives 225 + 1 = 226, a half-transparent edge, and x = 1 gives 169 + 1 = 170,
            // solid.
            int dx = 2 * x - size + 1, dy = 2 * y - size + 1;
            int d = dx * dx + dy * dy, r = size * size;
            uint32_t a = d < r * 3 / 4 ? 255 : d < r ? 128 : 0;
            // AlphaBlend expects channels already multiplied by alpha. At alpha 128, 0x30C030
            // becomes 0x186018, since 192 * 128 / 255 is 96.
            uint32_t c = (((colour >> 16 & 0xFF) * a / 255) << 16) | (((colour >> 8 & 0xFF) * a / 255) << 8) |
                         ((colour & 0xFF) * a / 255);
            bits[y * size + x] = (a << 24) | c;
        }
    *dc = CreateCompatibleDC(nullptr);
    // The bitmap stays selected when the function returns, so the caller has to delete the DC
    // before the bitmap.
    SelectObject(*dc, bitmap);
    return bitmap;
}

HFONT Tahoma(LONG height) {
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading; a positive one
    // would mean the whole cell.
    lf.lfHeight = height;
    std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
    return CreateFontIndirectW(&lf);
}

// Wall time per iteration in ms, the target, and 1 when the target is met.
class Timing {
public:
    explicit Timing(benchmark::State& state) : m_state(state), m_start(std::chrono::steady_clock::now()) {}
    void Report(double targetMs) {
        double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        // The mean covers everything since construction: 1000 ms over 500 iterations gives 2. No
        // iterations give 0 instead of a division by zero.
        double ms = m_state.iterations() ? total / static_cast<double>(m_state.iterations()) : 0;
        m_state.counters["ms"] = ms;
        m_state.counters["target_ms"] = targetMs;
        m_state.counters["met"] = ms < targetMs ? 1 : 0;
    }

private:
    benchmark::State& m_state;
    std::chrono::steady_clock::time_point m_start;
};

// 40 contact rows of 16 px (32 px at 192 dpi) on a 480 x 640 screen: background
// pattern, selection gradient, 16 and 32 px icons, names with ellipsis, then
// one copy to the screen surface.
void BM_FullListRepaint(benchmark::State& state) {
    const int w = 480, h = 640, rows = 40, rowH = h / rows;
    std::vector<uint32_t> screen(w * h);
    jux::Surface surface{screen.data(), w, h, w};
    // The DC draws into the vector's own storage, so the vector must not be resized while the DC
    // is in use.
    HDC screenDc = jux::CreateSurfaceDC(&surface, {0, 0}, RECT{0, 0, w, h});
    HDC small, large;
    HBITMAP icon16 = Icon(16, 0x30C030, &small);
    HBITMAP icon32 = Icon(32, 0xC03030, &large);
    HDC tileDc;
    HBITMAP tile = Icon(64, 0xE0E0F0, &tileDc);
    HBRUSH background = CreatePatternBrush(tile);
    HFONT font = Tahoma(-13);
    std::vector<std::u16string> names;
    for (int i = 0; i < rows; ++i) names.push_back(u"Contact number " + std::u16string(1, u'A' + i % 26) + u" with a longer nickname");
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

    Timing timing(state);
    for (auto _ : state) {
        // The DC and the buffer are made and deleted inside the loop, so their cost is part of
        // each repaint.
        HDC mem = CreateCompatibleDC(screenDc);
        // The bitmap is made to match the screen DC, because a fresh memory DC holds a monochrome
        // bitmap and would yield another one.
        HBITMAP buffer = CreateCompatibleBitmap(screenDc, w, h);
        HGDIOBJ oldBitmap = SelectObject(mem, buffer);
        RECT all{0, 0, w, h};
        FillRect(mem, &all, background);
        SetBkMode(mem, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(mem, font);
        for (int i = 0; i < rows; ++i) {
            int top = i * rowH;
            if (i == 3) {
                // Channels are 16 bits wide, so 0x3000 stands for 0x30. Row 3 shades from y = 48
                // to 64.
                TRIVERTEX v[2] = {{0, top, 0x3000, 0x6000, 0xC000, 0}, {w, top + rowH, 0x6000, 0x9000, 0xFF00, 0}};
                GRADIENT_RECT g{0, 1};
                GradientFill(mem, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
            }
            AlphaBlend(mem, 3, top, 16, 16, small, 0, 0, 16, 16, blend);
            // The icon is twice the row height, so it starts 8 px higher to be centred. Row 4
            // starts at 64 and its icon at 56, over the gradient of row 3, which is already
            // painted.
            if (i % 4 == 0) AlphaBlend(mem, w - 36, top - 8, 32, 32, large, 0, 0, 32, 32, blend);
            // The text ends at x = 440, 4 px before the large icons, so a later row's name doesn't
            // run over an icon hanging into it.
            RECT text{22, top, w - 40, top + rowH};
            SetTextColor(mem, i % 3 ? RGB(0, 0, 0) : RGB(0, 120, 0));
            DrawTextW(mem, names[i].c_str(), -1, &text, DT_VCENTER | DT_NOCLIP | DT_END_ELLIPSIS | DT_SINGLELINE);
        }
        BitBlt(screenDc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        // A selected object can't be deleted properly, so the old font and bitmap go back in
        // before the deletions.
        SelectObject(mem, oldFont);
        SelectObject(mem, oldBitmap);
        DeleteObject(buffer);
        DeleteDC(mem);
        benchmark::DoNotOptimize(screen.data());
    }
    timing.Report(4.0);
    DeleteObject(background);
    DeleteObject(font);
    for (HDC dc : {small, large, tileDc}) DeleteDC(dc);
    for (HBITMAP b : {icon16, icon32, tile}) DeleteObject(b);
    DeleteDC(screenDc);
}
BENCHMARK(BM_FullListRepaint)->Unit(benchmark::kMillisecond);

std::vector<std::u16string> ShortLines() {
    std::vector<std::u16string> lines;
    const char16_t* words[] = {u"hello", u"see you", u"ok!", u"Where are you?", u"lunch at 12", u"\x041F\x0440\x0438\x0432\x0435\x0442"};
    for (int i = 0; i < 1000; ++i) lines.push_back(std::u16string(words[i % 6]) + u" " + std::u16string(1, u'0' + i % 10));
    return lines;
}

struct TextTarget {
    TextTarget() {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 480, 640);
        SelectObject(dc, bitmap);
        font = Tahoma(-13);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
    ~TextTarget() {
        // The stock font releases ours for deletion, and deleting the DC then releases the bitmap.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc;
    HBITMAP bitmap;
    HFONT font;
};

void BM_DrawText1000Lines(benchmark::State& state) {
    TextTarget t;
    auto lines = ShortLines();
    RECT warm{0, 0, 480, 640};
    // This untimed pass draws each line once, so that the loop doesn't pay for rasterizing glyphs.
    for (const auto& line : lines) DrawTextW(t.dc, line.c_str(), -1, &warm, DT_SINGLELINE);
    Timing timing(state);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            RECT r{4, (i % 40) * 16, 476, (i % 40) * 16 + 16};
            DrawTextW(t.dc, lines[i].c_str(), static_cast<int>(lines[i].size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    timing.Report(5.0);
}
BENCHMARK(BM_DrawText1000Lines)->Unit(benchmark::kMillisecond);

void BM_TextExtents1000Lines(benchmark::State& state) {
    TextTarget t;
    auto lines = ShortLines();
    // The call stores one extent per fitting character. The longest line has 16, so 64 entries are
    // enough.
    std::vector<int> dx(64);
    Timing timing(state);
    for (auto _ : state) {
        for (const auto& line : lines) {
            SIZE size;
            int fit;
            GetTextExtentExPointW(t.dc, line.c_str(), static_cast<int>(line.size()), 200, &fit, dx.data(), &size);
            benchmark::DoNotOptimize(size);
        }
    }
    timing.Report(1.0);
}
BENCHMARK(BM_TextExtents1000Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
