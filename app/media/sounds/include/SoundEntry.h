// A registered sound and the options of the sounds service.
#pragma once

#include "CJuxString.h"
#include "JUX_GUID.h"

struct SoundEntry {
    JUX_GUID owner{};
    int code = 0;
    CJuxString wav;   // full path; empty: nothing is played
    int enabled = 0;  // 0 or 1
};

struct SoundOptions {
    int disableSounds = 0;
    int disableVibrate = 0;
    int softMode = 0;  // silent while Occupied or Not Available
    CJuxString scheme;
};
