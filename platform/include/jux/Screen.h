// The device screen shows pixels as they are painted. Here the changed part
// of the screen goes to the display when the display thread next waits for
// input; a program that must have a frame on the screen before it goes on
// (its first one) sends it there at once.
#pragma once

namespace jux {

// On the display thread: shows what has been painted so far. Elsewhere it
// does nothing.
void ShowPaintedScreen();

}  // namespace jux
