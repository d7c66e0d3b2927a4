// The task bar at the top of the device screen, for the shell's full-screen mode.
#pragma once

namespace jux {

// Hides or shows the task bar. The work area stays below it either way; a
// full-screen window moves itself over the bar.
void ShowTaskBar(bool show);
bool IsTaskBarShown();
// Draws the bar again (the foreground window's title or OK button changed).
void RefreshTaskBar();

}  // namespace jux
