// Umbrella header of the device API as the program sees it.
#pragma once

#include "wintypes.h"
#if __has_include("winerror.h")
#include "winerror.h"
#endif
#if __has_include("winbase.h")
#include "winbase.h"
#endif
#if __has_include("winnls.h")
#include "winnls.h"
#endif
#if __has_include("winuser.h")
#include "winuser.h"
#endif
#if __has_include("wingdi.h")
#include "wingdi.h"
#endif
#if __has_include("windlg.h")
#include "windlg.h"
#endif
