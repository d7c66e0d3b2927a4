// Stylus and keys that reach a busy loop late, through the SDL back end (on
// SDL's memory-only video driver) as the desktop delivers them: a press is
// judged by the times of the input itself, and no timer keeps input out.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#include "aygshell.h"
#include "jux/TestScreen.h"
#include "windows.h"

namespace {

std::atomic<int> g_opens{0};
std::atomic<int> g_menus{0};
std::atomic<int> g_enters{0};
// Milliseconds the window's first press waits before it looks at the press,
// and the input that comes meanwhile: the loop reaches the press late.
int g_lateBy = 0;
std::function<void()> g_meanwhile;
// A timer whose handler takes longer than its period: it is always due.
int g_busyTimerMs = 0;

// Like the contact list: a press asks the gesture recogniser, a double tap
// opens, a held press opens the menu, Enter opens.
LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN: {
        if (g_lateBy > 0) {
            if (g_meanwhile)
                g_meanwhile();
            Sleep(static_cast<DWORD>(std::exchange(g_lateBy, 0)));
        }
        // A held press comes back as WM_CONTEXTMENU (counted there).
        SHRGINFO info{sizeof info, hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                      SHRG_RETURNCMD | SHRG_LONGDELAY | SHRG_NOANIMATION};
        SHRecognizeGesture(&info);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        ++g_opens;
        return 0;
    case WM_CONTEXTMENU:
        ++g_menus;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
            ++g_enters;
        return 0;
    case WM_TIMER:
        Sleep(static_cast<DWORD>(g_busyTimerMs));
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

class LateInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("JUX_SCREEN", "480x640@192", 1);
        unsetenv("JUX_HEADLESS");
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = ListProc;
            wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            wc.lpszClassName = u"LateList";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
    }
    void SetUp() override
    {
        g_opens = 0;
        g_menus = 0;
        g_enters = 0;
        g_lateBy = 0;
        g_meanwhile = nullptr;
        g_busyTimerMs = 0;
        m_window = CreateWindowExW(0, u"LateList", u"List", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_window);
        SetFocus(m_window);
        jux::test::RunUntilIdle();
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << "the screen runs on SDL here";
        SDL_DisplayMode desktop{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
        m_scale = std::clamp(std::min(desktop.w * 9 / 10 / 480, desktop.h * 9 / 10 / 640), 1, 4);
        POINT centre{60, 60};
        ClientToScreen(m_window, &centre);
        m_x = centre.x * m_scale;
        m_y = centre.y * m_scale;
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        jux::test::RunUntilIdle();
    }

    // Queues a stylus event as the desktop does, stamped `at` (SDL's ticks).
    void Stylus(bool down, Uint32 at)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.timestamp = at;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = m_x;
        event.button.y = m_y;
        SDL_PeepEvents(&event, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void Key(SDL_Keycode key, bool down, Uint32 at)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.timestamp = at;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        SDL_PeepEvents(&event, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    template <class Done>
    bool RunUntil(Done done, int ms = 5000)
    {
        for (int waited = 0; waited < ms && !done(); waited += 20)
            jux::test::RunFor(20);
        return done();
    }

    HWND m_window = nullptr;
    int m_scale = 1;
    int m_x = 0;
    int m_y = 0;
};

// The press reaches the window 800 ms late, with the lift, the second press
// and its lift (60 ms apart) waiting behind it in the display: a double
// tap, not a held press, and no menu from the platform's hold timer either.
TEST_F(LateInputTest, ADoubleTapReachedLateIsADoubleTap)
{
    const Uint32 t = SDL_GetTicks();
    g_lateBy = 800;
    g_meanwhile = [&] {
        Stylus(false, t + 60);
        Stylus(true, t + 120);
        Stylus(false, t + 180);
    };
    Stylus(true, t);
    EXPECT_TRUE(RunUntil([] { return g_opens == 1; }));
    jux::test::RunFor(1200);  // past the hold time: no menu follows
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(g_menus, 0);
}

// A press really held still is still the menu, counted from the press.
TEST_F(LateInputTest, APressHeldStillOpensTheMenuOnce)
{
    Stylus(true, SDL_GetTicks());
    EXPECT_TRUE(RunUntil([] { return g_menus == 1; }));
    Stylus(false, SDL_GetTicks());
    jux::test::RunFor(300);
    EXPECT_EQ(g_menus, 1);
    EXPECT_EQ(g_opens, 0);
}

// A timer that is due every time the loop looks (its handler outlasts its
// period) keeps neither the keys nor the stylus out.
TEST_F(LateInputTest, ATimerAlwaysDueKeepsNoInputOut)
{
    g_busyTimerMs = 30;
    SetTimer(m_window, 1, 10, nullptr);
    jux::test::RunFor(100);
    Key(SDLK_RETURN, true, SDL_GetTicks());
    Key(SDLK_RETURN, false, SDL_GetTicks());
    EXPECT_TRUE(RunUntil([] { return g_enters == 1; }, 1000));
    SDL_Delay(150);
    const Uint32 t = SDL_GetTicks() - 120;
    Stylus(true, t);
    Stylus(false, t + 40);
    Stylus(true, t + 80);
    Stylus(false, t + 120);
    EXPECT_TRUE(RunUntil([] { return g_opens == 1; }, 1500));
    KillTimer(m_window, 1);
    jux::test::RunFor(1200);
    EXPECT_EQ(g_menus, 0);
}

// Fifty double taps at a user's pace, made on another thread while this one
// runs its loop (the test is meant to run also with busy loops on its cores):
// every one opens, none opens the menu.
TEST_F(LateInputTest, FiftyDoubleTapsOpenFiftyTimes)
{
    std::atomic<bool> finished{false};
    std::thread user([&] {
        for (int i = 0; i < 50; ++i) {
            const int before = g_opens;
            Stylus(true, SDL_GetTicks());
            SDL_Delay(50);
            Stylus(false, SDL_GetTicks());
            SDL_Delay(50);
            Stylus(true, SDL_GetTicks());
            SDL_Delay(50);
            Stylus(false, SDL_GetTicks());
            for (int waited = 0; waited < 5000 && g_opens == before; waited += 10)
                SDL_Delay(10);
        }
        finished = true;
    });
    while (!finished)
        jux::test::RunFor(20);
    user.join();
    jux::test::RunFor(1200);
    EXPECT_EQ(g_opens, 50);
    EXPECT_EQ(g_menus, 0);
}

}  // namespace
