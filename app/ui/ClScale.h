// The 96-dpi scaling of the program's own drawing: a size s at 96 dpi is
// (dpi × s + 48) / 96 pixels.
#pragma once

#include "HIDPI.h"

inline int ClScaleX(int size) { return (g_HIDPI_LogPixelsX * size + 48) / 96; }
inline int ClScaleY(int size) { return (g_HIDPI_LogPixelsY * size + 48) / 96; }
