/*
 * Lets a test act as the user and look at the result. Input helpers hand stylus, wheel, key and
 * character events to the windowing layer, RunUntilIdle and RunFor dispatch the calling thread's
 * messages, and the readers return windows, pixels or a PNG. UseHeadlessScreen comes first, since
 * it picks the screen and makes the caller the display thread. Both pumping functions flush the
 * screen at their end, so run one of them before reading pixels.
 */
#include "jux/TestScreen.h"
#include "jux/MouseWheel.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "../../user/src/CCaret.h"
#include "../../user/src/WindowProcs.h"
#include "CScreen.h"

namespace jux::test {

namespace {

void Run(MSG& msg) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// Where screenshots named by a relative path go: the folder JUX_SHOTS_DIR
// names, kept; without it a folder of this process's own, removed at exit.
class ShotFolder {
public:
    static const std::string& Path() {
        // Created by the first relative screenshot path, so a run without one makes no folder.
        static ShotFolder folder;
        return folder.m_path;
    }

private:
    ShotFolder() {
        std::error_code ignored;
        // An empty variable counts as unset.
        if (const char* kept = std::getenv("JUX_SHOTS_DIR"); kept && *kept) {
            m_path = std::string(kept) + "/";
            std::filesystem::create_directories(m_path, ignored);
            return;
        }
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/jux_shots_XXXXXX";
        if (mkdtemp(pattern)) {
            m_path = std::string(pattern) + "/";
            // Set only for a folder made here. It stays 0 for a kept folder or when mkdtemp fails,
            // and the destructor then removes nothing. A forked child inherits the value, but its
            // own getpid differs.
            m_owner = getpid();
        }
    }
    ~ShotFolder() {
        if (m_owner == getpid()) {  // not in a forked child
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }

    std::string m_path;
    pid_t m_owner = 0;
};

}  // namespace

void UseHeadlessScreen(const char* mode) {
    display::CScreen::Get().UseHeadless(mode);
    display::CScreen::Get().ClaimDisplayThread();
}

void StylusDown(int x, int y) { user::DeliverMouse(WM_LBUTTONDOWN, POINT{x, y}, GetTickCount()); }
void StylusMove(int x, int y) { user::DeliverMouse(WM_MOUSEMOVE, POINT{x, y}, GetTickCount()); }
void StylusUp(int x, int y) { user::DeliverMouse(WM_LBUTTONUP, POINT{x, y}, GetTickCount()); }

void Tap(int x, int y) {
    StylusDown(x, y);
    StylusUp(x, y);
}

void PressAndHold(int x, int y, int ms) {
    StylusDown(x, y);
    // Messages are dispatched while the stylus is down, so timers can run. WM_QUIT ends the hold
    // early, and the stylus still goes up.
    RunFor(ms);
    StylusUp(x, y);
}

void Drag(int x0, int y0, int x1, int y1, int steps) {
    // Guards the division below against zero or negative steps.
    steps = std::max(steps, 1);
    StylusDown(x0, y0);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last move land exactly on the end point: from 10
        // to 20 in 4 steps gives 12, 15, 17, 20.
        StylusMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    }
    StylusUp(x1, y1);
}

void Wheel(int x, int y, int notches) { user::DeliverWheel(notches * WHEEL_DELTA, POINT{x, y}); }
void KeyDown(UINT vk) { user::DeliverKey(vk, true, false, GetTickCount()); }
void KeyUp(UINT vk) { user::DeliverKey(vk, false, false, GetTickCount()); }

void PressKey(UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
}

// Delivers characters without key down or key up; a surrogate pair goes out as two characters.
void TypeText(const std::u16string& text) {
    for (char16_t c : text) {
        user::DeliverChar(c);
    }
}

void Rotate() { display::CScreen::Get().Rotate(); }

// Returns the number of messages dispatched, WM_QUIT not counted. Handlers that keep posting new
// messages keep this loop going.
int RunUntilIdle() {
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the program's loop
            break;
        }
        Run(msg);
        ++count;
    }
    display::CScreen::Get().Flush();
    return count;
}

void RunFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    auto queue = user::CMessageQueue::Current();
    MSG msg;
    // The time is checked only between messages, so a slow handler can overrun the limit. With ms
    // of 0 nothing is dispatched and only the flush happens.
    while (std::chrono::steady_clock::now() < end) {
        if (queue->Next(&msg, user::Filter{}, true, true, end)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            Run(msg);
        }
    }
    display::CScreen::Get().Flush();
}

std::vector<WindowInfo> ListWindows() {
    std::vector<WindowInfo> out;
    // Held for the whole walk, because the stack contains raw pointers into the window tree.
    user::Guard lock(user::CUserState::Get().Lock());
    // A depth-first walk. Children are pushed in reverse so that the first one is popped first:
    // top-level windows A and B, where A has child C, come out as A, C, B.
    std::vector<user::Window*> stack(user::CUserState::Get().Desktop()->children.rbegin(),
                                     user::CUserState::Get().Desktop()->children.rend());
    while (!stack.empty()) {
        user::Window* w = stack.back();
        stack.pop_back();
        // The desktop is never reported as a parent; top-level windows get null.
        out.push_back(WindowInfo{w->hwnd, w->parent && !w->parent->isDesktop ? w->parent->hwnd : nullptr,
                                 w->cls ? w->cls->name : u"", w->text, user::WindowRectOnScreen(w),
                                 user::IsVisibleChain(w)});
        stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
    }
    return out;
}

// Returns the first match in ListWindows order. The text must match exactly, the class name is
// compared through LowerName, and an empty class name accepts any class. The lock is already
// released here, so the window may be gone by the time the handle is used.
HWND FindWindowByText(const std::u16string& text, const std::u16string& className) {
    for (const WindowInfo& w : ListWindows()) {
        if (w.text == text && (className.empty() || user::LowerName(w.className.c_str()) ==
                                                        user::LowerName(className.c_str()))) {
            return w.hwnd;
        }
    }
    return nullptr;
}

HWND ShownCaret() { return user::CCaret::Get().ShownIn(); }

uint32_t ReadPixel(int x, int y) {
    auto* s = display::CScreen::Get().Pixels();
    // Points outside the screen read as 0. The stride below counts pixels, not bytes.
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) {
        return 0;
    }
    return s->pixels[static_cast<size_t>(y) * s->stride + x];
}

bool SaveScreenshot(const char* path) {
    const std::string where = path[0] == '/' ? std::string(path) : ShotFolder::Path() + path;
    return SaveSurfacePng(*display::CScreen::Get().Pixels(), where.c_str());
}

}  // namespace jux::test
