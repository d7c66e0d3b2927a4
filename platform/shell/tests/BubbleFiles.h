// Picture files for bubble tests: a PNG and a GIF of one colour.
#pragma once

#include <gif_lib.h>

#include <string>
#include <vector>

#include "jux/Surface.h"

inline bool WriteSolidPng(const std::string& path, int size, uint32_t argb) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size, argb);
    // The surface points at px and does not own it, so the pixels have to live until the file is
    // written.
    jux::Surface s{px.data(), size, size, size};
    return jux::SaveSurfacePng(s, path.c_str());
}

// A GIF whose left half is colour 1 and right half transparent (index 0).
inline bool WriteHalfGif(const std::string& path, int size, uint8_t r, uint8_t g, uint8_t b) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    // Index 0 is black in the palette, but the control block below makes it transparent.
    GifColorType colours[2] = {{0, 0, 0}, {r, g, b}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    bool ok = EGifPutScreenDesc(gif, size, size, 1, 0, map) == GIF_OK;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = 0;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // A graphics control extension applies to the image that follows it, so it has to be written
    // before the image descriptor.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, size, size, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(size));
    // At size 24, columns 0 to 11 get the colour and 12 to 23 are transparent.
    for (int x = 0; x < size; ++x) line[static_cast<size_t>(x)] = x < size / 2 ? 1 : 0;
    for (int y = 0; ok && y < size; ++y) ok = EGifPutLine(gif, line.data(), size) == GIF_OK;
    // The screen descriptor call made its own copy of the palette, so this one is still ours to
    // free.
    GifFreeMapObject(map);
    // The close comes first in the condition, so the file is closed and its handle freed even when
    // an earlier step failed.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}
