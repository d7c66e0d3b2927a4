// A decoded GIF: the logical screen size and its frames, each kept as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CGifFrame.h"

class CGifImage {
public:
    CGifImage() = default;
    ~CGifImage();
    CGifImage(const CGifImage&) = delete;
    CGifImage& operator=(const CGifImage&) = delete;

    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    // Null past the end.
    CGifFrame* GetFrame(int index) const;
    // Takes ownership.
    void AddFrame(CGifFrame* frame);
    void FreeFrames();

    int width = 0;
    int height = 0;

private:
    std::vector<CGifFrame*> m_frames;
};

// What a picture may cost when no caller sets less, in pixels.
inline constexpr long long kGifMaxPixels = 64LL * 1024 * 1024;

// Decodes the GIF file at an 8-bit path; returns the number of frames, 0 when
// nothing could be decoded (reasons go to the debug output).
//
// maxPixels bounds what the picture costs before anything is decoded: each
// frame counts the logical screen it is drawn on (its own size when the
// screen is empty). A picture over it is refused whole, with *tooLarge set.
int LoadGif(CGifImage& image, const char* path, long long maxPixels = kGifMaxPixels, bool* tooLarge = nullptr);
// The same from bytes in memory.
int LoadGif(CGifImage& image, const uint8_t* data, size_t size, long long maxPixels = kGifMaxPixels,
            bool* tooLarge = nullptr);

// Decodes one LZW image stream into rows of `stride` bytes. `data` has 4
// readable spare bytes after `size`. The stream describes width x height
// pixels; only those inside clipWidth x clipHeight are stored. Non-zero on
// success.
int LzwDecode(const BYTE* data, size_t size, BYTE* pixels, int minCodeSize, int stride, int width, int height,
              bool interlaced, int clipWidth, int clipHeight);
