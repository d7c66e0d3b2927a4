/*
 * Holds the screen's pixels and gets changed areas to the back end. Code that draws writes to the
 * surface and calls MarkDirty, which grows one dirty rectangle; Flush, on the display thread,
 * repaints the task bar if it changed and presents that rectangle. ClaimDisplayThread has to run
 * first, as it picks the back end and the display thread. m_lock guards the mode, the dirty state
 * and the back end pointer and is not recursive, so methods let go of it before they call Size,
 * Dpi, MarkDirty or Wake.
 */
#include "CScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "CHeadlessBackend.h"
#include "CSdlBackend.h"
#include "CTaskBar.h"
#include "jux/TrayIcons.h"
#include "winbase.h"
#include "winuser.h"

#include "jux/Screen.h"
#include "jux/TaskBar.h"
#include "jux/TaskBarLed.h"

namespace jux::user {
void BroadcastScreenChange(SIZE oldSize);
void InvalidateScreenArea(const RECT& screenRect);
}

namespace jux::display {

namespace {
constexpr uint32_t kDesktopColor = 0xFF3A5F8Cu;

// The smallest rectangle around both. An empty one is passed over, since its zero corner would
// stretch the result to the top left of the screen.
RECT Merge(const RECT& a, const RECT& b) {
    if (a.right <= a.left || a.bottom <= a.top) {
        return b;
    }
    if (b.right <= b.left || b.bottom <= b.top) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

DWORD CallingThread() { return GetCurrentThreadId(); }
}  // namespace

// Writes to mode only on success, so a caller's defaults survive malformed text.
bool ScreenMode::Parse(const char* text, ScreenMode* mode) {
    if (!text || !*text) {
        return false;
    }
    int w = 0, h = 0, dpi = 0;
    int n = std::sscanf(text, "%dx%d@%d", &w, &h, &dpi);
    // n counts the numbers read: "640x480" gives 2 and is enough, as the density is optional.
    if (n < 2 || w < 64 || h < 64 || w > 4096 || h > 4096) {
        return false;
    }
    if (n < 3) {
        // 640x480 without a density gets 192, 240x320 gets 96.
        dpi = std::max(w, h) >= 640 ? 192 : 96;
    }
    if (dpi < 48 || dpi > 480) {
        return false;
    }
    *mode = ScreenMode{w, h, dpi};
    return true;
}

CScreen& CScreen::Get() {
    static auto* screen = new CScreen();  // outlives windows torn down at exit
    return *screen;
}

CScreen::CScreen() {
    const char* env = std::getenv("JUX_SCREEN");
    if (env && !ScreenMode::Parse(env, &m_mode)) {
        std::fprintf(stderr, "JUX_SCREEN=\"%s\" is not WIDTHxHEIGHT[@DPI]; using 480x640@192\n", env);
    }
    Allocate();
}

void CScreen::Allocate() {
    // Room for both orientations, so rotation never moves the pixels.
    int side = std::max(m_mode.width, m_mode.height);
    m_buffer.assign(static_cast<size_t>(side) * side, kDesktopColor);
    // Points into m_buffer, so it must be set again whenever the buffer is reassigned. The stride
    // is the longer side, not the width: 640 for 480x640, and still 640 once rotated.
    m_surface = Surface{m_buffer.data(), m_mode.width, m_mode.height, side};
    SetScreenDpi(m_mode.dpi);
}

// The mode is taken only while there is no back end; after that the surface keeps its size.
void CScreen::UseHeadless(const char* mode) {
    std::lock_guard lock(m_lock);
    m_forceHeadless = true;
    ScreenMode parsed;
    if (mode && ScreenMode::Parse(mode, &parsed) && !m_backend) {
        m_mode = parsed;
        Allocate();
    }
}

void CScreen::ClaimDisplayThread() {
    if (m_thread.load()) {
        return;
    }
    std::lock_guard lock(m_lock);
    // Checked again under the lock, because two threads may both have passed the first test.
    if (m_thread.load()) {
        return;
    }
    const char* env = std::getenv("JUX_HEADLESS");
    bool headless = m_forceHeadless || (env && std::string(env) == "1");
    StartBackend(headless);
    // Set last, so a thread that sees it non-zero also finds the back end in place.
    m_thread = CallingThread();
}

// Runs with m_lock held by ClaimDisplayThread. m_backend is set on return, with the headless one
// as the fallback.
void CScreen::StartBackend(bool headless) {
    if (!headless) {
        m_backend = CSdlBackend::Create(m_mode.width, m_mode.height);
        if (!m_backend) {
            std::fprintf(stderr,
                         "No display could be opened; running without a screen.\n"
                         "Set JUX_HEADLESS=1 to run headless on purpose, or start a virtual display:\n"
                         "  Xvfb :9 -screen 0 800x800x24 & DISPLAY=:9 <program>\n");
        }
    }
    if (!m_backend) {
        m_backend = std::make_unique<CHeadlessBackend>();
    }
    // The first Flush must show the whole screen, not just what was drawn since.
    m_dirty = RECT{0, 0, m_mode.width, m_mode.height};
}

bool CScreen::WaitsForEvents() const {
    std::lock_guard lock(m_lock);
    return m_backend && m_backend->WaitsForEvents();
}

// The lock is dropped before waiting: the wait can last long, and the input it delivers comes back
// into methods that take m_lock. The pointer stays good because the back end is not replaced once
// chosen.
void CScreen::Wait(int timeoutMs) {
    IDisplayBackend* backend;
    {
        std::lock_guard lock(m_lock);
        backend = m_backend.get();
    }
    if (backend) {
        backend->Wait(timeoutMs);
    }
}

void CScreen::Wake() {
    std::lock_guard lock(m_lock);
    if (m_backend) {
        m_backend->Wake();
    }
}

SIZE CScreen::Size() const {
    std::lock_guard lock(m_lock);
    return SIZE{m_mode.width, m_mode.height};
}

int CScreen::Dpi() const {
    std::lock_guard lock(m_lock);
    return m_mode.dpi;
}

int CScreen::TaskBarHeight() const {
    // 26 pixels at 96 DPI, rounded to the nearest: 120 DPI gives (3120 + 48) / 96 = 33.
    return (26 * Dpi() + 48) / 96;
}

RECT CScreen::WorkArea() const {
    SIZE s = Size();
    return RECT{0, TaskBarHeight(), s.cx, s.cy};
}

void CScreen::MarkDirty(const RECT& rect) {
    bool wake;
    {
        std::lock_guard lock(m_lock);
        // Clipped to the screen so that Present never gets pixels outside the surface; an area
        // wholly outside is dropped below.
        RECT clipped{std::max(0, static_cast<int>(rect.left)), std::max(0, static_cast<int>(rect.top)),
                     std::min(m_mode.width, static_cast<int>(rect.right)),
                     std::min(m_mode.height, static_cast<int>(rect.bottom))};
        if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) {
            return;
        }
        m_dirty = Merge(m_dirty, clipped);
        // The display thread needs no wake for its own changes, and before it is claimed there is
        // nobody to wake.
        wake = m_thread.load() && m_thread.load() != CallingThread();
    }
    if (wake) {
        Wake();  // the display thread shows it when it next sleeps
    }
}

// Only sets the flag; the bar is painted by the next Flush.
void CScreen::MarkTaskBarDirty() {
    {
        std::lock_guard lock(m_lock);
        m_taskBarDirty = true;
    }
    if (m_thread.load() && m_thread.load() != CallingThread()) {
        Wake();
    }
}

void CScreen::ShowTaskBar(bool show) {
    // The exchange makes a call that changes nothing return early, also when two threads ask at
    // once.
    if (m_taskBarShown.exchange(show) == show) {
        return;
    }
    SIZE s = Size();
    RECT bar{0, 0, s.cx, TaskBarHeight()};
    if (show) {
        MarkTaskBarDirty();
    } else {
        user::InvalidateScreenArea(bar);  // what lies under the bar shows
    }
}

void CScreen::FillDesktop(const RECT& rect) {
    // m_pixelLock is taken before m_lock, which Size and MarkDirty take inside. Taking them the
    // other way round elsewhere could deadlock.
    std::lock_guard pixels(m_pixelLock);
    SIZE s = Size();
    int left = std::max(0, static_cast<int>(rect.left)), right = std::min<int>(s.cx, rect.right);
    int top = std::max(0, static_cast<int>(rect.top)), bottom = std::min<int>(s.cy, rect.bottom);
    for (int y = top; y < bottom; ++y) {
        // Rows are stride apart, not width. The max with 0 covers a rectangle that lies beside the
        // screen, where right is less than left.
        std::fill_n(m_surface.pixels + static_cast<size_t>(y) * m_surface.stride + left, std::max(0, right - left),
                    kDesktopColor);
    }
    MarkDirty(rect);
}

// Called at each Flush, so it first works out whether anything on the bar differs from what was
// last recorded and returns early if not.
void CScreen::PaintTaskBar() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The LED blinks at 1 Hz; the bar shakes every 60 ms while the vibrator runs.
    const DWORD tick = GetTickCount();
    const int led = GetTaskBarLed();
    // 1 is steady; 2 is lit for ticks 0 to 499 of each second and dark for 500 to 999.
    const bool ledLit = led == 1 || (led == 2 && (tick / 500) % 2 == 0);
    // Swings to either side by 2 pixels at 96 DPI and 4 at 192; 0 when still.
    const int shake = IsTaskBarShaking() ? ((tick / 60) % 2 ? 1 : -1) * ((2 * Dpi() + 48) / 96) : 0;
    bool dirty;
    {
        std::lock_guard lock(m_lock);
        // The record moves on even while the bar is hidden. ShowTaskBar(true) sets the flag again,
        // so the bar is still painted when it comes back.
        dirty = m_taskBarDirty || local.tm_min != m_clockMinute || ledLit != m_ledLit || shake != m_shake;
        m_taskBarDirty = false;
        m_clockMinute = local.tm_min;
        m_ledLit = ledLit;
        m_shake = shake;
    }
    if (!dirty || !m_taskBarShown.load()) {
        return;
    }
    std::u16string title;
    HWND fg = GetForegroundWindow();
    bool okButton = fg && (GetWindowLongW(fg, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN);
    if (fg) {
        int len = GetWindowTextLengthW(fg);
        // One more for the terminating null; the second resize cuts the string to what was really
        // copied.
        title.resize(static_cast<size_t>(len) + 1);
        title.resize(static_cast<size_t>(GetWindowTextW(fg, title.data(), len + 1)));
    }
    SIZE s = Size();
    RECT bar{0, 0, s.cx, TaskBarHeight()};
    std::vector<TrayIcon> icons = GetTrayIcons();
    CTaskBar::Paint(&m_surface, bar, Dpi(), title, icons, local.tm_hour, local.tm_min, okButton);
    if (ledLit) {
        CTaskBar::PaintLed(&m_surface, bar, Dpi(), icons.size());
    }
    // Comes after the LED so that the whole bar moves together.
    CTaskBar::Shift(&m_surface, bar, shake);
    MarkDirty(bar);
}

void CScreen::Flush() {
    if (m_thread.load() != CallingThread()) {
        return;
    }
    // Painted before the dirty area is taken, so that the bar goes out in this same frame.
    PaintTaskBar();
    RECT dirty;
    IDisplayBackend* backend;
    {
        std::lock_guard lock(m_lock);
        // Read and cleared under one lock: an area marked from here on waits for the next Flush
        // instead of being lost.
        dirty = m_dirty;
        m_dirty = RECT{};
        backend = m_backend.get();
    }
    if (backend && dirty.right > dirty.left && dirty.bottom > dirty.top) {
        backend->Present(m_surface, dirty);
    }
}

void CScreen::Rotate() {
    SIZE old = Size();
    {
        std::lock_guard lock(m_lock);
        // Only width and height swap. The buffer is square and the stride stays, so nothing is
        // allocated and pointers to the pixels stay good.
        std::swap(m_mode.width, m_mode.height);
        m_surface.width = m_mode.width;
        m_surface.height = m_mode.height;
        m_taskBarDirty = true;
        if (m_backend) {
            m_backend->Resize(m_mode.width, m_mode.height);
        }
    }
    SIZE s = Size();
    // Done after m_lock is released, because FillDesktop takes it again. The windows are told
    // last, when the new size is in place.
    FillDesktop(RECT{0, 0, s.cx, s.cy});
    user::BroadcastScreenChange(old);
}

// Every point inside a shown bar counts as a hit, even where there is no icon, so such a tap is
// not meant for a window below.
bool CScreen::TapTaskBar(POINT point, bool down) {
    if (!m_taskBarShown.load()) {
        return false;
    }
    SIZE s = Size();
    RECT bar{0, 0, s.cx, TaskBarHeight()};
    if (point.y < bar.top || point.y >= bar.bottom || point.x < 0 || point.x >= s.cx) {
        return false;
    }
    // The title bar's OK button of a shell dialog: IDOK to the dialog when the stylus lifts on it.
    HWND fg = GetForegroundWindow();
    // The OK button takes the place of the clock.
    RECT ok = CTaskBar::ClockRect(bar, Dpi());
    if (fg && (GetWindowLongW(fg, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN) && point.x >= ok.left && point.x < ok.right) {
        if (!down) {
            PostMessageW(fg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        }
        return true;
    }
    auto icons = GetTrayIcons();
    int i = CTaskBar::IconAt(bar, Dpi(), icons.size(), point);
    // An icon without a callback message still uses up the tap.
    if (i >= 0 && icons[i].callbackMessage) {
        // The tray convention: wParam is the icon's id and lParam the mouse message.
        PostMessageW(icons[i].hwnd, icons[i].callbackMessage, icons[i].id, down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    }
    return true;
}

// The desktop's clipboard is used from the display thread only.
bool CScreen::SetClipboardText(const std::u16string& text) {
    if (m_thread.load() != CallingThread()) {
        return false;
    }
    std::lock_guard lock(m_lock);
    return m_backend && m_backend->SetClipboardText(text);
}

bool CScreen::GetClipboardText(std::u16string* text) {
    if (m_thread.load() != CallingThread()) {
        return false;
    }
    std::lock_guard lock(m_lock);
    return m_backend && m_backend->GetClipboardText(text);
}

}  // namespace jux::display

namespace jux {

void ShowTaskBar(bool show) { display::CScreen::Get().ShowTaskBar(show); }

bool IsTaskBarShown() { return display::CScreen::Get().TaskBarShown(); }

void RefreshTaskBar() { display::CScreen::Get().MarkTaskBarDirty(); }

// Does nothing when called from a thread other than the display thread.
void ShowPaintedScreen() { display::CScreen::Get().Flush(); }

}  // namespace jux
