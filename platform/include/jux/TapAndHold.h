// The stylus press being timed for tap-and-hold, for the shell's gesture
// recogniser: once it has answered the press itself, the platform's own
// WM_CONTEXTMENU for that press must not follow.
#pragma once

namespace jux {

void CancelTapAndHold();

}  // namespace jux
