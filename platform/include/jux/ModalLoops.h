// The modal loops of a thread: dialog boxes and the tracked popup menu. A
// program that must end while one runs ends them first, so that no dialog or
// menu outlives the code it calls.
#pragma once

#pragma GCC visibility push(default)

namespace jux {

// Ends every modal loop of the calling thread: each dialog box as with
// EndDialog(IDCANCEL), the popup menu with no command. The loops return once
// the message being handled is done. True when any was running.
bool EndModalLoops();

}  // namespace jux

#pragma GCC visibility pop
