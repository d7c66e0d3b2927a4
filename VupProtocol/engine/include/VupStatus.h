// The system's status codes against the 16-bit status words of the wire
// (the plain wire values: Away is 0x0001).
#pragma once

#include <windows.h>

WORD VupStatusToWire(int status);
int VupStatusFromWire(WORD word);
