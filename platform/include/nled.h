// Notification LEDs of the device API. The emulated device has LED 0, the
// notification LED (it can blink), and LED 1, the vibrator (its cycle
// adjustment is -1). The task bar shows them; jux/Leds.h reads them.
#pragma once

#include "wintypes.h"

#pragma GCC visibility push(default)

#define NLED_COUNT_INFO_ID 0
#define NLED_SUPPORTS_INFO_ID 1
#define NLED_SETTINGS_INFO_ID 2

struct NLED_COUNT_INFO {
    UINT cLeds;
};

struct NLED_SUPPORTS_INFO {
    UINT LedNum;
    LONG lCycleAdjust;       // microseconds; -1 marks the vibrator
    BOOL fAdjustTotalCycleTime;
    BOOL fAdjustOnTime;
    BOOL fAdjustOffTime;
    BOOL fMetaCycleOn;
    BOOL fMetaCycleOff;
};

struct NLED_SETTINGS_INFO {
    UINT LedNum;
    INT OffOnBlink;          // 0 off, 1 on, 2 blinking
    LONG TotalCycleTime;     // microseconds, for blinking
    LONG OnTime;
    LONG OffTime;
    INT MetaCycleOn;
    INT MetaCycleOff;
};

// For NLED_SUPPORTS_INFO_ID and NLED_SETTINGS_INFO_ID the record's LedNum
// names the LED; FALSE for an unknown LED or id.
BOOL NLedGetDeviceInfo(UINT nInfoId, void* pOutput);
BOOL NLedSetDevice(UINT nDeviceId, void* pInput);

#pragma GCC visibility pop
