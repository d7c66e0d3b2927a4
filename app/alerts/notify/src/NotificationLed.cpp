/*
 * Finds a notification LED that can blink and switches its blinking on and off through the NLED
 * driver calls. The probe result is cached. Switching on saves the LED's settings under a lock,
 * and switching off sends the saved settings back.
 */
#include <nled.h>

#include <atomic>
#include <mutex>

#include "CNotificationsManager.h"

namespace {

// -1: probed and none found, which is cached too, so SetLedBlinking then returns at once.
std::atomic<int> g_blinkingLed{-2};  // -2: not probed yet
std::mutex g_ledLock;
NLED_SETTINGS_INFO g_saved{};

}  // namespace

int FindBlinkingLed()
{
    int led = g_blinkingLed.load();
    if (led != -2)
        return led;
    led = -1;
    NLED_COUNT_INFO count{};
    if (NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count)) {
        for (UINT i = 0; i < count.cLeds; ++i) {
            NLED_SUPPORTS_INFO supports{};
            supports.LedNum = i;
            if (NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &supports) && supports.lCycleAdjust >= 0) {
                led = static_cast<int>(i);
                break;
            }
        }
    }
    g_blinkingLed.store(led);
    return led;
}

void SetLedBlinking(bool on)
{
    const int led = FindBlinkingLed();
    if (led < 0)
        return;
    std::lock_guard<std::mutex> guard(g_ledLock);
    if (on) {
        g_saved = NLED_SETTINGS_INFO{};
        g_saved.LedNum = static_cast<UINT>(led);
        NLedGetDeviceInfo(NLED_SETTINGS_INFO_ID, &g_saved);
        NLED_SETTINGS_INFO blink = g_saved;
        // 2 is blink; the other fields stay as saved.
        blink.OffOnBlink = 2;
        NLedSetDevice(NLED_SETTINGS_INFO_ID, &blink);
    } else {
        NLedSetDevice(NLED_SETTINGS_INFO_ID, &g_saved);
    }
}
