// The module (program or plug-in library) this code was linked into, whose
// resources hold the Vup dialogs and menus.
#pragma once

#include <windows.h>

HINSTANCE VupModuleInstance();
