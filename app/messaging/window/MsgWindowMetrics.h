// Sizes of the message window's parts, given for 96 dpi and rounded to the
// screen's density: n px is (dpi * n + 48) / 96.
#pragma once

#include "HIDPI.h"

namespace MsgMetrics {

inline int X(int n) { return (g_HIDPI_LogPixelsX * n + 48) / 96; }
inline int Y(int n) { return (g_HIDPI_LogPixelsY * n + 48) / 96; }
// Side of a small picture (status, tab, button).
inline int IconWidth() { return (g_HIDPI_LogPixelsX + 3) * 16 / 96; }
inline int IconHeight() { return (g_HIDPI_LogPixelsY + 3) * 16 / 96; }

}  // namespace MsgMetrics
