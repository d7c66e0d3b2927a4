// The device screen: one 32-bit surface, its size and density, the task bar
// at its top, and the back end that shows it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IDisplayBackend.h"
#include "jux/Surface.h"

namespace jux::display {

struct ScreenMode {
    int width = 480;
    int height = 640;
    int dpi = 192;
    // "480x640@192", "240x320@96", "640x480"; false when malformed.
    static bool Parse(const char* text, ScreenMode* mode);
};

class CScreen {
public:
    static CScreen& Get();

    // The first thread that shows windows runs the display; the back end is
    // chosen then (headless when asked or when no display can be opened).
    void ClaimDisplayThread();
    // Tests: a memory-only screen in the given mode; before the first window.
    void UseHeadless(const char* mode);
    DWORD DisplayThread() const { return m_thread.load(); }
    bool WaitsForEvents() const;
    void Wait(int timeoutMs);
    void Wake();

    SIZE Size() const;
    int Dpi() const;
    int TaskBarHeight() const;
    RECT WorkArea() const;
    Surface* Pixels() { return &m_surface; }
    std::mutex& PixelLock() { return m_pixelLock; }

    void MarkDirty(const RECT& rect);
    void MarkTaskBarDirty();
    void ShowTaskBar(bool show);
    bool TaskBarShown() const { return m_taskBarShown.load(); }
    // Fills the part of the screen no window covers (called for every exposed area).
    void FillDesktop(const RECT& rect);
    // Brings the back end up to date; on the display thread.
    void Flush();
    // Turns the screen by a quarter and tells the windows.
    void Rotate();
    // A stylus tap on the task bar; true when it hit the bar.
    bool TapTaskBar(POINT point, bool down);

    bool SetClipboardText(const std::u16string& text);
    bool GetClipboardText(std::u16string* text);

private:
    CScreen();
    void Allocate();
    void StartBackend(bool headless);
    void PaintTaskBar();

    mutable std::mutex m_lock;
    std::mutex m_pixelLock;
    ScreenMode m_mode;
    std::vector<uint32_t> m_buffer;
    Surface m_surface{};
    std::unique_ptr<IDisplayBackend> m_backend;
    std::atomic<DWORD> m_thread{0};
    std::atomic<bool> m_forceHeadless{false};
    std::atomic<bool> m_taskBarShown{true};
    RECT m_dirty{};
    bool m_taskBarDirty = true;
    int m_clockMinute = -1;
    bool m_ledLit = false;
    int m_shake = 0;
};

}  // namespace jux::display
