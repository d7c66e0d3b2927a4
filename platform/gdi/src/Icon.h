// An icon: colour pixels with a mask or straight alpha.
#pragma once

#include <vector>

#include "GdiObject.h"

namespace jux::gdi {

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
