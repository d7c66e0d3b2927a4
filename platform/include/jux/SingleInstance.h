// One running copy of a program across processes: the first process to claim
// a name holds it (an flock'ed lock file in the user's runtime folder) until
// it releases it or exits; a later claim of the same name fails and wakes the
// holder, whose callback then runs on the instance's listener thread.
#pragma once

#include <functional>
#include <string>

namespace jux {

// True when this process now holds the name. False when another process
// holds it (that process is told) or the lock cannot be made.
// onLaterStart runs on a worker thread for every later claim; it must not
// wait for the thread that calls ReleaseSingleInstance.
bool ClaimSingleInstance(const std::u16string& name, std::function<void()> onLaterStart);
// Gives the name up and stops the listener. Nothing when none is held.
void ReleaseSingleInstance();

}  // namespace jux
