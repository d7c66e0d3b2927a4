// A chat log of 10,000 messages of mixed text, links and smileys (the
// shipped smiley set) in a 480-pixel view at 192 dpi, with the real font:
// - adding all 10,000 messages one by one (each laid out as it comes, the
//   smiley budget applied: every smiley window is made once and, once newer
//   smileys take the budget, deleted). Target: under 200 ms.
// - the same without smileys (a history log). Target: under 200 ms.
// - laying the whole log out again at 480 px. Target: under 200 ms.
// - re-laying it out after a width change (rotation, 480 <-> 640). Target:
//   under 200 ms.
// - drawing the visible part at a scroll position in the middle. Target:
//   under 2 ms.
// - the heap bytes one message kept laid out in the log costs beyond its
//   text's own two bytes a character. Target: at most 512.
// The log keeps a window of the newest entries laid out (CChatLogView::
// kWindowEntries), so "the whole log" above is that window.
// - one long message of 256 K and of 1 M characters (words, links and
//   smileys) into an empty log, as when its chat opens: the time must grow
//   in step with the length (target: the 1 M message under 4.5 times the
//   256 K one, and under 1 s).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "CAnimationManager.h"
#include "CChatLogView.h"
#include "CSmileySet.h"
#include "HIDPI.h"
#include "jux/TestScreen.h"

namespace {

std::u16string Number(int n)
{
    std::u16string s;
    for (char c : std::to_string(n))
        s += static_cast<char16_t>(c);
    return s;
}

ChatMessageItem MessageItem(int i)
{
    static const char16_t* words[] = {u"hello", u"there", u"how", u"are", u"you", u"today", u"meeting", u"at",
                                      u"noon", u"tomorrow", u"Привет", u"weekend", u"photos", u"sent"};
    std::u16string text;
    const int count = 6 + i % 25;
    for (int w = 0; w < count; ++w) {
        text += words[(i * 7 + w * 3) % 14];
        text += u' ';
        if (w == 3 && i % 3 == 0)
            text += u"www.example.org/page" + Number(i) + u" ";
        if (w == 4 && i % 4 == 0)
            text += u":-) ";
        if (w == 5 && i % 5 == 0)
            text += u";-):-D ";
    }
    const bool out = i % 2 == 1;
    return ChatMessageItem{out ? 1 : 0, i, out ? 23 : 22, CJuxString(out ? u"I" : u"Alice"),
                           CJuxString(u"12:34:56"), CJuxString(text.c_str())};
}

struct Log {
    Log()
    {
        jux::test::UseHeadlessScreen("480x640@192");
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 192;
        const CJuxString assets(JUX_ASSETS_DIR_U);
        set = std::make_unique<CSmileySet>(CJuxString(u"Jux PDA smilies"), &assets);
        set->WaitLoaded();
        animation = std::make_unique<CAnimationManager>([this] { return set.get(); });
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"ChatLogBench";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, u"ChatLogBench", u"Bench", WS_VISIBLE, 0, 0, 480, 640, nullptr, nullptr, nullptr,
                                 nullptr);
        view = std::make_unique<CChatLogView>(nullptr, parent, nullptr, false);
        view->Create(RECT{0, 0, 480, 600});
    }
    void Fill(bool smileys = true)
    {
        view->Clear();
        for (int i = 0; i < 10000; ++i) {
            ChatMessageItem item = MessageItem(i);
            if (!smileys)
                item.text = CJuxString(u"hello there how are you www.example.org/page today, see you at noon");
            view->AddItem(item);
        }
    }

    std::unique_ptr<CSmileySet> set;
    std::unique_ptr<CAnimationManager> animation;
    HWND parent = nullptr;
    std::unique_ptr<CChatLogView> view;
};

Log& TheLog()
{
    static Log log;
    return log;
}

void Report(benchmark::State& state, double totalMs, int64_t runs, double target)
{
    const double ms = runs ? totalMs / static_cast<double>(runs) : 0;
    state.counters["ms"] = ms;
    state.counters["target_ms"] = target;
    state.counters["met"] = ms < target ? 1 : 0;
}

void AddTenThousand(benchmark::State& state)
{
    Log& log = TheLog();
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        log.Fill();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    Report(state, total, runs, 200);
}
BENCHMARK(AddTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

void AddTenThousandWithoutSmileys(benchmark::State& state)
{
    Log& log = TheLog();
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        log.Fill(false);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    Report(state, total, runs, 200);
    log.Fill();
}
BENCHMARK(AddTenThousandWithoutSmileys)->Unit(benchmark::kMillisecond)->Iterations(3);

void LayoutAll(benchmark::State& state)
{
    Log& log = TheLog();
    if (log.view->GetDocument()->GetCount() == 0)
        log.Fill();
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        log.view->Relayout();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    Report(state, total, runs, 200);
}
BENCHMARK(LayoutAll)->Unit(benchmark::kMillisecond);

void Rotate(benchmark::State& state)
{
    Log& log = TheLog();
    if (log.view->GetDocument()->GetCount() == 0)
        log.Fill();
    double total = 0;
    int64_t runs = 0;
    int width = 640;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        log.view->MoveAndResize(0, 0, width, 400);  // the view lays itself out for its new width
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        width = width == 640 ? 480 : 640;
    }
    Report(state, total, runs, 200);
    log.view->MoveAndResize(0, 0, 480, 600);
}
BENCHMARK(Rotate)->Unit(benchmark::kMillisecond);

void DrawVisible(benchmark::State& state)
{
    Log& log = TheLog();
    if (log.view->GetDocument()->GetCount() == 0)
        log.Fill();
    CLayoutDocument* doc = log.view->GetDocument();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 480, 600);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH background = CreateSolidBrush(RGB(255, 255, 255));
    const RECT client{0, 0, 480, 600};
    const int height = doc->GetRect().bottom;
    int scroll = height / 2;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FillRect(memory, &client, background);
        doc->Draw(memory, scroll);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        scroll = (scroll + 997) % (height - 600);
    }
    Report(state, total, runs, 2);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteObject(background);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}
BENCHMARK(DrawVisible)->Unit(benchmark::kMicrosecond);

void KeptMessageBytes(benchmark::State& state)
{
    Log& log = TheLog();
    const int count = CChatLogView::kWindowEntries;
    double perMessage = 0;
    for (auto _ : state) {
        log.view->Clear();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        size_t text = 0;
        for (int i = 0; i < count; ++i) {
            ChatMessageItem item = MessageItem(i);
            text += static_cast<size_t>(item.text.GetLength()) * sizeof(WCHAR);
            log.view->AddItem(item);
        }
        const size_t after = mallinfo2().uordblks;
        perMessage = (static_cast<double>(after) - static_cast<double>(before) - static_cast<double>(text)) / count;
    }
    state.counters["bytes_per_message"] = perMessage;
    state.counters["target_bytes"] = 512;
    state.counters["met"] = perMessage <= 512 ? 1 : 0;
    log.Fill();
}
BENCHMARK(KeptMessageBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
double AddLongMessage(Log& log, size_t length)
{
    std::u16string text;
    for (int i = 0; text.size() < length; ++i) {
        text += u"word";
        text += Number(i);
        text += i % 50 == 7 ? u" www.example.org/p " : i % 50 == 9 ? u" :-) " : u" ";
    }
    text.resize(length);
    ChatMessageItem item{0, 1, 22, CJuxString(u"Stranger"), CJuxString(u"12:34:56"), CJuxString(text.c_str())};
    log.view->Clear();
    const auto start = std::chrono::steady_clock::now();
    log.view->AddItem(item);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void LongMessage(benchmark::State& state)
{
    Log& log = TheLog();
    for (auto _ : state) {
        const double quarter = AddLongMessage(log, 256 * 1024);
        const double whole = AddLongMessage(log, 1024 * 1024);
        state.counters["ms_256K"] = quarter;
        state.counters["ms_1M"] = whole;
        state.counters["ratio"] = quarter > 0 ? whole / quarter : 0;
        std::printf("long message: 256 K characters laid out in %.0f ms, 1 M in %.0f ms, %.1f times as long "
                    "(target: under 4.5 times, and under 1000 ms)\n",
                    quarter, whole, quarter > 0 ? whole / quarter : 0);
    }
    log.view->Clear();
}
BENCHMARK(LongMessage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
