// The notification LED and the vibrator as the task bar shows them: a dot
// left of the notification icons, lit or blinking, and a bar that shakes
// while the vibrator runs. The LED driver reports every switch here.
#pragma once

namespace jux {

void SetTaskBarLed(int mode);  // 0 off, 1 on, 2 blinking
void SetTaskBarShaking(bool shaking);
int GetTaskBarLed();
bool IsTaskBarShaking();

}  // namespace jux
