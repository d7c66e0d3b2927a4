/*
 * Steps the frame that all windows of one smiley share; the new frame is stored under the group
 * lock, which GetFrame and painting take too.
 */
#include "AnimationGroup.h"

#include <windows.h>

#include "CAnimatedImageWnd.h"
#include "CSmiley.h"

int AnimationGroup::Tick(int elapsed)
{
    if (!smiley || smiley->GetFrameCount() <= 1)
        return kNeverDue;
    timeLeft -= elapsed;
    // Lateness is dropped: 500 ms elapsed with 1 ms left gives 0.
    if (timeLeft < 0)
        timeLeft = 0;
    if (timeLeft == 0) {
        {
            CJuxLock guard(lock);
            frame = (frame + 1) % smiley->GetFrameCount();
        }
        const int delay = smiley->GetDelay(frame);
        timeLeft = delay < kMinDelay ? kMinDelay : delay;
        for (CAnimatedImageWnd* window : windows) {
            if (!window->IsBlank())
                InvalidateRect(*window, nullptr, FALSE);
        }
    }
    return timeLeft;
}

int AnimationGroup::GetFrame()
{
    CJuxLock guard(lock);
    return frame;
}
