// One known skin: its folder name and its colours.
#pragma once

#include "CJuxString.h"
#include "ColorScheme.h"

struct SkinEntry {
    CJuxString name;
    ColorScheme colors;
};
