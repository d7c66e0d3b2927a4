// Stock objects and system colours: made once, never deleted.
#pragma once

#include "Font.h"
#include "Objects.h"

namespace jux::gdi {

std::shared_ptr<GdiObject> StockObject(int index);
template <class T>
std::shared_ptr<T> Stock(int index) {
    return std::static_pointer_cast<T>(StockObject(index));
}
std::shared_ptr<Brush> MakeSolidBrush(COLORREF color);
// The brush of a handle, including the (COLOR_x + 1) form FillRect takes.
std::shared_ptr<Brush> ResolveBrush(HBRUSH brush);

}  // namespace jux::gdi

namespace jux::gdi {
// The bitmap a new memory DC holds: 1 x 1 monochrome, never drawn into.
std::shared_ptr<Bitmap> DefaultBitmap();
}  // namespace jux::gdi
