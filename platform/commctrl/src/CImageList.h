// An image list: equal-sized images with transparency, kept as premultiplied
// 32-bit pixels and drawn with alpha blending.
#pragma once

#include <cstdint>
#include <vector>

#include "commctrl.h"

namespace jux::controls {

class CImageList {
public:
    CImageList(int cx, int cy, UINT flags) : m_cx(cx), m_cy(cy), m_flags(flags) {}

    static CImageList* From(HIMAGELIST list);
    HIMAGELIST Handle() { return reinterpret_cast<HIMAGELIST>(this); }

    int Count() const { return static_cast<int>(m_images.size()); }
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }
    bool SetSize(int cx, int cy);
    bool SetCount(int count);

    // Each adds every cx-wide image of the bitmap; the first new index, -1 on failure.
    int Add(HBITMAP image, HBITMAP mask);
    int AddMasked(HBITMAP image, COLORREF key);
    // index -1 appends.
    int ReplaceIcon(int index, HICON icon);
    bool Replace(int index, HBITMAP image, HBITMAP mask);
    bool Remove(int index);  // -1 removes every image
    bool Draw(int index, HDC dc, int x, int y, int dx, int dy, UINT style) const;
    HICON MakeIcon(int index) const;
    COLORREF bk = CLR_NONE;

private:
    using Pixels = std::vector<uint32_t>;  // premultiplied 0xAARRGGBB, cx * cy
    // Reads a bitmap as 0xAARRGGBB rows; false when it is not a bitmap.
    static bool ReadBitmap(HBITMAP bitmap, std::vector<uint32_t>& out, int& width, int& height);
    int Split(const std::vector<uint32_t>& argb, int width, int height, const std::vector<uint32_t>* mask,
              const COLORREF* key, bool useAlpha);
    static uint32_t Premultiply(uint32_t argb);

    int m_cx;
    int m_cy;
    UINT m_flags;
    std::vector<Pixels> m_images;
};

}  // namespace jux::controls
