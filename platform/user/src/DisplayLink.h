// What the windowing layer needs of the display: the thread that runs it,
// waiting for its events and bringing the screen up to date.
#pragma once

#include "wintypes.h"

namespace jux::user {

bool IsDisplayThreadId(DWORD threadId);
// True when the display thread must wait inside the back end (it owns a
// real window whose events arrive there).
bool DisplayWaitsForEvents();
void WaitDisplayEvents(int timeoutMs);
void WakeDisplay();
// Shows the changed part of the screen; called before the display thread sleeps.
void FlushDisplay();

}  // namespace jux::user
