// A pen: style, width and colour of lines and outlines.
#pragma once

#include "GdiObject.h"

namespace jux::gdi {

class Pen : public GdiObject {
public:
    Pen() : GdiObject(ObjectKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

}  // namespace jux::gdi
