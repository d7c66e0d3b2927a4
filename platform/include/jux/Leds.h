// The emulated notification LED and vibrator as the task bar and tests see
// them: the current mode of each LED and every switch with its time.
#pragma once

#include <vector>

#include "../wintypes.h"

#pragma GCC visibility push(default)

namespace jux {

constexpr UINT kNotificationLed = 0;
constexpr UINT kVibratorLed = 1;

struct LedSwitch {
    DWORD tick;  // GetTickCount() when it was switched
    UINT led;
    int mode;    // 0 off, 1 on, 2 blinking
};

// 0 off, 1 on, 2 blinking; -1 for an unknown LED.
int GetLedMode(UINT led);
bool IsVibrating();
std::vector<LedSwitch> GetLedTimeline();
void ClearLedTimeline();

// Called after every switch, on the switching thread, without locks held.
// (The task bar learns of every switch by itself: jux/TaskBarLed.h.)
using LedListener = void (*)();
void SetLedListener(LedListener listener);

}  // namespace jux

#pragma GCC visibility pop
