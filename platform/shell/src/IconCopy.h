#pragma once

#include "windows.h"

namespace jux::shell {

// A new icon with the same pictures; null for none.
HICON CopyIcon(HICON icon);

// Screen-density scaling of a length given at 96 dpi.
int Scale(int n);

}  // namespace jux::shell
