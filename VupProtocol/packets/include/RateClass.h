// One rate class of the server's 01/07 reply and the commands of its group.
#pragma once

#include <windows.h>

#include <vector>

struct RateClass {
    WORD classId = 0;
    DWORD windowSize = 0;
    DWORD clearLevel = 0;
    DWORD alertLevel = 0;
    DWORD limitLevel = 0;
    DWORD disconnectLevel = 0;
    DWORD currentLevel = 0;
    DWORD maxLevel = 0;
    DWORD lastTime = 0;
    BYTE currentState = 0;
    WORD groupClassId = 0;
    // Family in the high, subtype in the low 16 bits.
    std::vector<DWORD> commands;
};
