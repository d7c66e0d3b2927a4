// Image lists that belong to the system (the shell's file icons): destroying
// them is refused, whoever holds them.
#pragma once

#include "../commctrl.h"

namespace jux {

void ProtectImageList(HIMAGELIST list);

}  // namespace jux
