// The device's idle timer: resetting it keeps the device from dimming and
// sleeping. On the desktop the back end already keeps the screen awake while
// the program runs, so a reset is only counted.
#pragma once

#pragma GCC visibility push(default)

void SystemIdleTimerReset();

namespace jux {

// How many times the idle timer was reset since the program started.
unsigned IdleTimerResetCount();

}  // namespace jux

#pragma GCC visibility pop
