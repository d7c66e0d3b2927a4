// Draws the task bar: the foreground window's title, the notification icons
// and the clock.
#pragma once

#include <string>
#include <vector>

#include "jux/Surface.h"
#include "jux/TrayIcons.h"

namespace jux::display {

class CTaskBar {
public:
    // okButton: the foreground window wants the title bar's OK button, shown in the clock's place.
    static void Paint(Surface* surface, const RECT& bar, int dpi, const std::u16string& title,
                      const std::vector<TrayIcon>& icons, int hour, int minute, bool okButton = false);
    // Where the clock (or the OK button) is.
    static RECT ClockRect(const RECT& bar, int dpi);
    // The LED dot, left of `iconCount` notification icons.
    static void PaintLed(Surface* surface, const RECT& bar, int dpi, size_t iconCount);
    // Moves the bar's pixels `offset` pixels sideways (the vibrator shakes it).
    static void Shift(Surface* surface, const RECT& bar, int offset);
    // Index of the icon under `point`, -1 for none.
    static int IconAt(const RECT& bar, int dpi, size_t iconCount, POINT point);

private:
    static RECT IconRect(const RECT& bar, int dpi, size_t index);
};

}  // namespace jux::display
