// A region handle: a set of rectangles.
#pragma once

#include "GdiObject.h"
#include "RectList.h"

namespace jux::gdi {

class Region : public GdiObject {
public:
    Region() : GdiObject(ObjectKind::Region) {}
    RectList area;
};

}  // namespace jux::gdi
