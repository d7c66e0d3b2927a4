// Decoding PNG resources into 32-bit DIB sections (straight alpha).
#pragma once

#include <cstddef>

#include "wingdi.h"

namespace jux::resources {

// A top-down 32-bit DIB section of the picture; nullptr when the data is not
// a PNG this can read.
HBITMAP DecodePng(const unsigned char* data, size_t size, int* width, int* height);

}  // namespace jux::resources
