/*
 * Answers the notification LED calls for two devices, a light and a vibrator, from state held in
 * memory. NLedSetDevice stores the accepted setting under the lock, then passes it to the task bar
 * and the listener, while the queries read back what was stored.
 */
#include <atomic>
#include <mutex>

#include "jux/Leds.h"
#include "jux/TaskBarLed.h"
#include "nled.h"
#include "winbase.h"

namespace {

constexpr UINT kLedCount = 2;

struct LedState {
    std::mutex lock;
    int modes[kLedCount] = {0, 0};
    NLED_SETTINGS_INFO settings[kLedCount] = {};
    std::vector<jux::LedSwitch> timeline;
};

// Never deleted, so calls made while the process shuts down still find a valid lock.
LedState& State() {
    static auto* state = new LedState();
    return *state;
}

std::atomic<jux::LedListener> g_listener{nullptr};

}  // namespace

BOOL NLedGetDeviceInfo(UINT nInfoId, void* pOutput) {
    if (!pOutput) {
        return FALSE;
    }
    switch (nInfoId) {
    case NLED_COUNT_INFO_ID:
        static_cast<NLED_COUNT_INFO*>(pOutput)->cLeds = kLedCount;
        return TRUE;
    case NLED_SUPPORTS_INFO_ID: {
        auto* info = static_cast<NLED_SUPPORTS_INFO*>(pOutput);
        // LedNum is input here: the caller sets it before asking, and the other fields are filled
        // in.
        if (info->LedNum >= kLedCount) {
            return FALSE;
        }
        const bool led = info->LedNum == jux::kNotificationLed;
        info->lCycleAdjust = led ? 1000 : -1;
        info->fAdjustTotalCycleTime = led;
        info->fAdjustOnTime = led;
        info->fAdjustOffTime = led;
        info->fMetaCycleOn = FALSE;
        info->fMetaCycleOff = FALSE;
        return TRUE;
    }
    case NLED_SETTINGS_INFO_ID: {
        auto* info = static_cast<NLED_SETTINGS_INFO*>(pOutput);
        if (info->LedNum >= kLedCount) {
            return FALSE;
        }
        std::lock_guard lock(State().lock);
        *info = State().settings[info->LedNum];
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL NLedSetDevice(UINT nDeviceId, void* pInput) {
    if (nDeviceId != NLED_SETTINGS_INFO_ID || !pInput) {
        return FALSE;
    }
    const auto* info = static_cast<const NLED_SETTINGS_INFO*>(pInput);
    // Modes run from 0 to 2, and the vibrator refuses 2, so it is only ever off or on.
    if (info->LedNum >= kLedCount || info->OffOnBlink < 0 || info->OffOnBlink > 2 ||
        (info->LedNum == jux::kVibratorLed && info->OffOnBlink == 2)) {
        return FALSE;
    }
    {
        std::lock_guard lock(State().lock);
        State().modes[info->LedNum] = info->OffOnBlink;
        State().settings[info->LedNum] = *info;
        // Each accepted call adds an entry, even if the mode is unchanged, until ClearLedTimeline.
        State().timeline.push_back({GetTickCount(), info->LedNum, info->OffOnBlink});
    }
    // Runs after the lock is released, so a listener can call GetLedMode without blocking on the
    // same mutex.
    if (info->LedNum == jux::kNotificationLed) {
        jux::SetTaskBarLed(info->OffOnBlink);
    } else {
        jux::SetTaskBarShaking(info->OffOnBlink == 1);
    }
    if (auto listener = g_listener.load()) {
        listener();
    }
    return TRUE;
}

namespace jux {

// An unknown number gives -1, which matches no mode.
int GetLedMode(UINT led) {
    if (led >= kLedCount) {
        return -1;
    }
    std::lock_guard lock(State().lock);
    return State().modes[led];
}

bool IsVibrating() { return GetLedMode(kVibratorLed) == 1; }

std::vector<LedSwitch> GetLedTimeline() {
    std::lock_guard lock(State().lock);
    return State().timeline;
}

void ClearLedTimeline() {
    std::lock_guard lock(State().lock);
    State().timeline.clear();
}

// Replaces the previous listener; null turns the notice off.
void SetLedListener(LedListener listener) { g_listener.store(listener); }

}  // namespace jux
