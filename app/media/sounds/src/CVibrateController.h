// Runs buzzes on the vibrator: each buzz is 750 ms on and 500 ms off, driven
// by a 250 ms timer of the hidden vibration window; a buzz asked for while
// one runs joins it, so a burst of alerts buzzes once. Vibrate may be called from
// any thread; the timer is only ever started and stopped on the GUI thread
// that made the window (other threads post to it).
#pragma once

#include <atomic>

#include <windows.h>

class CVibrateController {
public:
    static constexpr UINT_PTR kTimerId = 4000;
    static constexpr UINT kTickMs = 250;

    // On the GUI thread.
    static bool Create();
    // Starts a buzz unless one runs; any thread.
    static void Vibrate();
    // On the GUI thread: stops a running pattern, switches the vibrator off
    // and destroys the window.
    static void Stop();
    // 1 while a buzz runs, else 0.
    static LONG GetPending();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static int FindVibrator();
    static void Switch(int mode);
    static void OnTick(HWND hwnd);

    static std::atomic<HWND> s_window;
    static std::atomic<LONG> s_pending;
    static LONG s_tick;
};
