// The wave-out device's life as tests see it: the SDL device stays open for
// a while after the last handle closed, and closes on a thread of its own.
#pragma once

#pragma GCC visibility push(default)

namespace jux {

// How long the device stays open without a handle (3000 ms at first).
void SetWaveDeviceIdleCloseMs(int ms);
bool IsWaveDeviceOpen();

}  // namespace jux

#pragma GCC visibility pop
