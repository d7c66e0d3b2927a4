// Kernel services of the device API: errors, threads, synchronisation,
// files, modules, time and debug output, over pthreads and POSIX.
#pragma once

#include "winerror.h"
#include "wintypes.h"

// Errors (per thread)
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
