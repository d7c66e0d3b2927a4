#pragma once

#include "CJuxString.h"

// Folder of the running executable with a trailing '/', also when called from
// a plug-in; empty when the path cannot be read.
CJuxString GetAppDir();
