/*
 * Duplicates icons through their bitmaps and converts 96-dpi lengths to the screen's density.
 */
#include "IconCopy.h"

#include "jux/Surface.h"

namespace jux::shell {

HICON CopyIcon(HICON icon) {
    ICONINFO ii{};
    if (!icon || !GetIconInfo(icon, &ii)) {
        return nullptr;
    }
    HICON copy = CreateIconIndirect(&ii);
    // GetIconInfo made these two bitmaps for us, and the new icon keeps its own.
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
    return copy;
}

int Scale(int n) {
    // Adding 48 rounds to nearest: 3 at 144 dpi gives 480 / 96 = 5.
    return (GetScreenDpi() * n + 48) / 96;
}

}  // namespace jux::shell
