// The small drawing objects: brushes, pens, regions and icons.
#pragma once

#include <vector>

#include "Bitmap.h"
#include "RectList.h"

namespace jux::gdi {

class Brush : public GdiObject {
public:
    Brush() : GdiObject(ObjectKind::Brush) {}
    UINT style = BS_SOLID;
    uint32_t pixel = kBlack;  // solid colour, opaque
    COLORREF color = 0;
    // Pattern brushes keep their own copy of the picture.
    int patternWidth = 0;
    int patternHeight = 0;
    std::vector<uint32_t> pattern;

    static constexpr uint32_t kBlack = 0xFF000000u;
};

class Pen : public GdiObject {
public:
    Pen() : GdiObject(ObjectKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

class Region : public GdiObject {
public:
    Region() : GdiObject(ObjectKind::Region) {}
    RectList area;
};

class Icon : public GdiObject {
public:
    Icon() : GdiObject(ObjectKind::Icon) {}
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> color;  // straight alpha when hasAlpha
    std::vector<uint8_t> mask;    // 1 = keep the screen
    ICONINFO info{};
};

}  // namespace jux::gdi
