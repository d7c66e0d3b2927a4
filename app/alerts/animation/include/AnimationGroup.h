// The animation state shared by every window that shows one smiley: the
// current frame and the time until the next one.
#pragma once

#include <climits>

#include "CJuxArray.h"
#include "CJuxCriticalSection.h"

class CSmiley;
class CAnimatedImageWnd;

struct AnimationGroup {
    // Shortest time a frame stays up.
    static constexpr int kMinDelay = 100;
    static constexpr int kNeverDue = INT_MAX;

    AnimationGroup(CSmiley* smiley, int smileyIndex) : smiley(smiley), smileyIndex(smileyIndex) {}

    // Counts `elapsed` ms off the time left; when it runs out, moves to the
    // next frame and repaints the group's shown windows. Returns the time
    // left; a still picture is never due.
    int Tick(int elapsed);
    int GetFrame();

    CSmiley* smiley;
    int frame = 0;
    int timeLeft = 0;
    int smileyIndex;
    CJuxCriticalSection lock;
    CJuxArray<CAnimatedImageWnd*> windows{10};
};
