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

// Decodes the GIF file at an 8-bit path; returns the number of frames, 0 when
// nothing could be decoded (reasons go to the debug output).
int LoadGif(CGifImage& image, const char* path);
// The same from bytes in memory.
int LoadGif(CGifImage& image, const uint8_t* data, size_t size);

// Decodes one LZW image stream into rows of `stride` bytes. `data` has 4
// readable spare bytes after `size`. The stream describes width x height
// pixels; only those inside clipWidth x clipHeight are stored. Non-zero on
// success.
int LzwDecode(const BYTE* data, size_t size, BYTE* pixels, int minCodeSize, int stride, int width, int height,
              bool interlaced, int clipWidth, int clipHeight);
