// Image lists that belong to the system (the shell's file icons): destroying
// them is refused, whoever holds them.
#pragma once

#include <cstdint>

#include "../commctrl.h"

namespace jux {

void ProtectImageList(HIMAGELIST list);

// Header of a top-down 32-bit DIB (0xAARRGGBB pixels, rows of `width`).
BITMAPINFO ArgbBitmapInfo(int width, int height);
// Such a DIB section; its pixels in *bits. Null on failure.
HBITMAP CreateArgbBitmap(int width, int height, uint32_t** bits);

}  // namespace jux
