/*
 * Holds the LED mode and the shaking flag as atomics; a setter marks the task bar dirty only when
 * exchange shows that the value really changed.
 */
#include "jux/TaskBarLed.h"

#include <atomic>

#include "CScreen.h"

namespace jux {

namespace {
std::atomic<int> g_led{0};
std::atomic<bool> g_shaking{false};
}  // namespace

void SetTaskBarLed(int mode) {
    if (g_led.exchange(mode) != mode) {
        display::CScreen::Get().MarkTaskBarDirty();
    }
}

void SetTaskBarShaking(bool shaking) {
    if (g_shaking.exchange(shaking) != shaking) {
        display::CScreen::Get().MarkTaskBarDirty();
    }
}

int GetTaskBarLed() { return g_led.load(); }

bool IsTaskBarShaking() { return g_shaking.load(); }

}  // namespace jux
