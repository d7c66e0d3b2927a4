/*
 * Defines the global horizontal and vertical DPI, both initially 96.
 */
#include "HIDPI.h"

int g_HIDPI_LogPixelsX = 96;
int g_HIDPI_LogPixelsY = 96;
