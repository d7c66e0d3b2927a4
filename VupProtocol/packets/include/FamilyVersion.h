// A SNAC family and the version of it that one side speaks.
#pragma once

#include <windows.h>

struct FamilyVersion {
    WORD family = 0;
    WORD version = 0;
};
