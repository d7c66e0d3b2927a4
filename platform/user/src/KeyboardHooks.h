// The low-level keyboard hook chain.
#pragma once

#include "winuser.h"

namespace jux::user {

// Runs the hooks, newest first; true when one of them ate the key.
bool RunKeyboardHooks(WPARAM message, KBDLLHOOKSTRUCT* info);

}  // namespace jux::user
