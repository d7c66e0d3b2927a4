// Display density shared by every module: logical pixels per inch. The main
// program writes both once at start-up; sizes given for 96 dpi are scaled
// with HIDPI_ScaleX/Y.
#pragma once

extern int g_HIDPI_LogPixelsX;
extern int g_HIDPI_LogPixelsY;

inline int HIDPI_ScaleX(int size) { return size * g_HIDPI_LogPixelsX / 96; }
inline int HIDPI_ScaleY(int size) { return size * g_HIDPI_LogPixelsY / 96; }
