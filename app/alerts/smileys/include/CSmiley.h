// One smiley of a set: its text codes, its GIF picture and, once rendered,
// one screen-compatible bitmap per animation frame with the frame's key
// colour and delay.
//
// Any thread may ask for a frame; the first request (or the set's renderer
// thread) renders all frames under one process-wide lock, then frees the
// decoded GIF data. The frame count stays.
#pragma once

#include <atomic>

#include <windows.h>

#include "CGifImage.h"
#include "CJuxArray.h"
#include "CJuxString.h"

class CSmiley {
public:
    CSmiley();
    ~CSmiley();
    CSmiley(const CSmiley&) = delete;
    CSmiley& operator=(const CSmiley&) = delete;

    void AddCode(const WCHAR* code);
    void AddCode(const CJuxString& code);
    // Decodes the GIF at `path` and keeps the path. A picture that does not
    // decode leaves 0 frames. False when it was refused because it would
    // cost more than maxPixels (see ::LoadGif).
    bool LoadGif(const CJuxString& path, long long maxPixels = kGifMaxPixels);

    // Each renders the frames first when needed; 0 outside 0..frameCount-1.
    HBITMAP GetBitmap(int frame);
    COLORREF GetKeyColour(int frame);
    int GetDelay(int frame);
    // Non-zero when that frame's GIF image has a transparent index.
    bool IsTransparent(int frame);
    void RenderFrames();

    int GetWidth() const { return picture.width; }
    int GetHeight() const { return picture.height; }
    int GetFrameCount() const { return frameCount; }

    CGifImage picture;
    int frameCount = 0;
    CJuxArray<CJuxString> codes{1};
    CJuxString path;

private:
    void RenderLocked();
    bool Valid(int frame) const { return frame >= 0 && frame < frameCount; }

    HBITMAP* m_bitmaps = nullptr;
    COLORREF* m_keys = nullptr;
    int* m_delays = nullptr;
    bool* m_transparent = nullptr;
    std::atomic<bool> m_rendered{false};
};
