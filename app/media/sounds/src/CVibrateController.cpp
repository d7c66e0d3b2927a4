/*
 * Gives one short buzz per request by switching the vibrator, which the platform exposes as a
 * notification LED, on and off from a window timer. Vibrate claims s_pending and posts a message;
 * the window procedure starts the timer, and OnTick steps through the buzz until it releases the
 * claim.
 */
#include "CVibrateController.h"

#include <nled.h>

#include "HiddenWindow.h"

namespace {
// Posted to the vibration window by Vibrate: start the timer.
constexpr UINT kStartMessage = WM_USER + 1;
}  // namespace

std::atomic<HWND> CVibrateController::s_window{nullptr};
std::atomic<LONG> CVibrateController::s_pending{0};
LONG CVibrateController::s_tick = 0;

int CVibrateController::FindVibrator() {
    // The search runs once and its result is kept, including -1 for a device without a vibrator,
    // where Switch then does nothing.
    static const int vibrator = [] {
        NLED_COUNT_INFO count{};
        if (!NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count)) {
            return -1;
        }
        for (UINT i = 0; i < count.cLeds; ++i) {
            NLED_SUPPORTS_INFO info{};
            info.LedNum = i;
            if (NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &info) && info.lCycleAdjust == -1) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }();
    return vibrator;
}

bool CVibrateController::Create() {
    FindVibrator();
    s_pending = 0;
    s_tick = 0;
    s_window = CreateHiddenWindow(u"Jux Vibrate Controller Window", &CVibrateController::WindowProc);
    return s_window != nullptr;
}

LONG CVibrateController::GetPending() { return s_pending.load(); }

void CVibrateController::Switch(int mode) {
    const int vibrator = FindVibrator();
    if (vibrator < 0) {
        return;
    }
    NLED_SETTINGS_INFO settings{};
    settings.LedNum = static_cast<UINT>(vibrator);
    settings.OffOnBlink = mode;
    NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
}

void CVibrateController::Vibrate() {
    // Alerts that come while a buzz runs share it, as the vibrator would.
    LONG idle = 0;
    // Only the change from 0 to 1 posts a start message, so further calls during a buzz add
    // nothing.
    if (s_pending.compare_exchange_strong(idle, 1)) {
        PostMessageW(s_window, kStartMessage, 0, 0);
    }
}

// Tick 0 switches on, ticks 1 and 2 pass, tick 3 switches off and tick 4 ends the buzz. The
// vibrator thus runs for three timer periods, with one more before the timer stops.
void CVibrateController::OnTick(HWND hwnd) {
    const LONG t = s_tick++;
    if (t == 0) {
        Switch(1);
    } else if (t == 3) {
        Switch(0);
    } else if (t >= 4) {
        s_tick = 0;
        if (--s_pending <= 0) {
            KillTimer(hwnd, kTimerId);
        }
    }
}

void CVibrateController::Stop() {
    if (!s_window) {
        return;
    }
    // A buzz cut short must be switched off here, because its tick 3 will not come.
    if (s_pending.exchange(0) > 0) {
        KillTimer(s_window, kTimerId);
        Switch(0);
    }
    s_tick = 0;
    // The handle is cleared before the window goes, so WindowProc treats messages sent during
    // destruction as not its own.
    DestroyWindow(s_window.exchange(nullptr));
}

LRESULT CALLBACK CVibrateController::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == s_window) {
        if (msg == kStartMessage && s_pending.load() > 0) {
            s_tick = 0;
            SetTimer(hwnd, kTimerId, kTickMs, nullptr);
        } else if (msg == WM_TIMER && wParam == kTimerId) {
            OnTick(hwnd);
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
