// Any bytes as a GIF file: the decoder must refuse or decode, never overread.
#include <cstddef>
#include <cstdint>

#include "CGifImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGifImage image;
    const int frames = LoadGif(image, data, size);
    unsigned sum = 0;
    for (int i = 0; i < frames; ++i) {
        const CGifFrame* f = image.GetFrame(i);
        for (int y = 0; y < f->height; ++y) {
            sum += f->pixels[y * f->stride + f->width - 1];
        }
        sum += f->palette[f->GetPaletteSize() - 1].rgbBlue;
    }
    return sum == 0xFFFFFFFF;
}
