// Skin pictures: decoding all 69 of the default skin (the first paint after
// a skin change), and drawing them from the loaded table as the contact list
// and menus do, at 16 and 32 pixels. Each benchmark reports its time per
// iteration in ms beside its target.
#include <benchmark/benchmark.h>

#include <chrono>

#include <jux/TestScreen.h>
#include <windows.h>

#include "CAppearanceManager.h"
#include "SkinImages.h"

namespace {

// Times from its construction to Report and divides by the iterations, so untimed setup must come
// before it is constructed. 50 iterations in 800 ms give 16 ms, which meets a target of 20.
class Timing {
public:
    explicit Timing(benchmark::State& state) : m_state(state), m_start(std::chrono::steady_clock::now()) {}
    void Report(double targetMs)
    {
        double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        // Avoids dividing by zero when no iteration ran.
        double ms = m_state.iterations() ? total / static_cast<double>(m_state.iterations()) : 0;
        m_state.counters["ms"] = ms;
        m_state.counters["target_ms"] = targetMs;
        m_state.counters["met"] = ms < targetMs ? 1 : 0;
    }

private:
    benchmark::State& m_state;
    std::chrono::steady_clock::time_point m_start;
};

struct Fixture {
    Fixture()
    {
        jux::test::UseHeadlessScreen("480x640@192");
        const CJuxString dir(JUX_PROGRAM_FOLDER, 65001);
        manager = std::make_unique<CAppearanceManager>(nullptr, &dir);
        BITMAPINFO info{};
        // The negative height makes the rows run from the top down.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 480, -640, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
    }

    void DrawAll(int size)
    {
        for (unsigned i = 0; i < SkinImage::Count; ++i) {
            // Twelve cells of 40 pixels a row: picture 13 goes to (40, 40). The last column ends
            // at 440 + 32 = 472, inside the 480-pixel bitmap.
            const int x = static_cast<int>(i % 12) * 40, y = static_cast<int>(i / 12) * 40;
            manager->DrawImage(i, dc, x, y, x + size, y + size, true, 255);
        }
    }

    std::unique_ptr<CAppearanceManager> manager;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
};

Fixture& Shared()
{
    // Built on the first call and shared by both benchmarks. They call this before starting their
    // Timing, so the setup is not counted.
    static Fixture fixture;
    return fixture;
}

void BM_DecodeDefaultSkin(benchmark::State& state)
{
    Fixture& f = Shared();
    Timing timing(state);
    for (auto _ : state) {
        // Dropping the loaded pictures makes the drawing that follows decode them again, so the
        // time covers both decoding and drawing.
        f.manager->GetImageTable().ReleaseSkinImages();
        f.DrawAll(32);
    }
    timing.Report(20.0);
}
BENCHMARK(BM_DecodeDefaultSkin)->Unit(benchmark::kMillisecond);

void BM_DrawLoadedSkin(benchmark::State& state)
{
    Fixture& f = Shared();
    const int size = static_cast<int>(state.range(0));
    // An untimed pass loads the pictures first, so this benchmark does not depend on the other
    // having run.
    f.DrawAll(size);
    Timing timing(state);
    for (auto _ : state)
        f.DrawAll(size);
    // The 32-pixel run has four times the area but only twice the time allowed.
    timing.Report(size == 16 ? 1.0 : 2.0);
}
BENCHMARK(BM_DrawLoadedSkin)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
