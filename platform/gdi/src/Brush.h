// A brush: solid colour, nothing, or a pattern tiled from the brush origin.
#pragma once

#include <vector>

#include "GdiObject.h"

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

}  // namespace jux::gdi
