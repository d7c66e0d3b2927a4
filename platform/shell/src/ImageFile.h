// Pictures read from files (PNG and GIF, first frame) into 32-bit bitmaps
// with premultiplied alpha, ready for AlphaBlend.
#pragma once

#include <string>

#include "windows.h"

namespace jux::shell {

struct Picture {
    HBITMAP bitmap = nullptr;  // owned by the caller
    int width = 0;
    int height = 0;
};

// False when the file is missing, not a PNG or GIF, broken or too large.
bool LoadPicture(const std::string& path, Picture& out);

}  // namespace jux::shell
