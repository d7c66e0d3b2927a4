// Pictures and column counts shared by the tree items of one kind, and the
// 96-dpi scaling the list uses.
#pragma once

#include "CJuxArray.h"
#include "ClScale.h"

struct ItemStyle {
    int openImage = 0;
    int closedImage = 0;
    int columns = 1;
};

struct AccountStyle {
    int openImage = 0;
    int closedImage = 0;
    CJuxArray<int> pictures{10};
    int columns = 1;
};
