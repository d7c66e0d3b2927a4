// The display as the windowing layer sees it.
#include "../../user/src/DisplayLink.h"

#include "CScreen.h"

namespace jux::user {

bool IsDisplayThreadId(DWORD threadId) {
    return threadId != 0 && display::CScreen::Get().DisplayThread() == threadId;
}

bool DisplayWaitsForEvents() { return display::CScreen::Get().WaitsForEvents(); }

void WaitDisplayEvents(int timeoutMs) { display::CScreen::Get().Wait(timeoutMs); }

void WakeDisplay() { display::CScreen::Get().Wake(); }

void FlushDisplay() { display::CScreen::Get().Flush(); }

}  // namespace jux::user
