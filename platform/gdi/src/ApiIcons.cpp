// Icons made from a colour bitmap and a mask.
#include <cstring>

#include "Pixel.h"
#include "Raster.h"

using namespace jux::gdi;

// Builds icons from bitmaps, hands them back as bitmaps and draws them scaled. An icon owns flat,
// row by row copies of its colours and its mask, so the bitmaps it was made from may be deleted
// afterwards. Whether any pixel carries alpha is decided once at creation, and DrawIconEx then
// either blends by alpha or combines colour and mask.
HICON CreateIconIndirect(PICONINFO info) {
    if (!info) return nullptr;
    GdiGuard guard(GdiLock());
    Bitmap* color = Find<Bitmap>(info->hbmColor, ObjectKind::Bitmap);
    Bitmap* mask = Find<Bitmap>(info->hbmMask, ObjectKind::Bitmap);
    if (!color) return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->width = color->Width();
    icon->height = color->Height();
    icon->info = *info;
    size_t count = static_cast<size_t>(icon->width) * icon->height;
    icon->color.resize(count);
    // Zero means opaque, so an icon without a usable mask is drawn as a full rectangle unless it
    // has alpha.
    icon->mask.assign(count, 0);
    for (int y = 0; y < icon->height; ++y)
        color->ReadRow(y, 0, icon->width, &icon->color[static_cast<size_t>(y) * icon->width], kOpaque, 0xFFFFFFFFu);
    // One non-zero alpha byte is enough to switch to blending. If all are zero, the alpha is taken
    // as unused and the mask decides instead.
    if (color->BitsPerPixel() == 32)
        for (uint32_t p : icon->color)
            if (p >> 24) icon->hasAlpha = true;
    // A mask smaller than the colour bitmap is ignored; of a larger one only the top left part is
    // used.
    if (mask && mask->Width() >= icon->width && mask->Height() >= icon->height) {
        std::vector<uint32_t> row(icon->width);
        for (int y = 0; y < icon->height; ++y) {
            mask->ReadRow(y, 0, icon->width, row.data(), 0, 0xFFFFFFu);
            for (int x = 0; x < icon->width; ++x) icon->mask[static_cast<size_t>(y) * icon->width + x] = (row[x] & 0xFFFFFF) != 0;
        }
    }
    return AddAs<HICON>(icon);
}

BOOL GetIconInfo(HICON handle, PICONINFO info) {
    if (!info) return FALSE;
    GdiGuard guard(GdiLock());
    Icon* icon = Find<Icon>(handle, ObjectKind::Icon);
    if (!icon) return FALSE;
    // Both bitmaps are new objects with handles of their own, which the caller has to delete.
    HBITMAP color = CreateBitmap(icon->width, icon->height, 1, 32, icon->color.data());
    HBITMAP mask = CreateBitmap(icon->width, icon->height, 1, 1, nullptr);
    // Mask bits run from the highest bit down: x 10 sets 0x20 in byte 1. Only ones are written, so
    // the bitmap must start out cleared.
    if (Bitmap* m = Find<Bitmap>(mask, ObjectKind::Bitmap))
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x)
                if (icon->mask[static_cast<size_t>(y) * icon->width + x]) m->Row(y)[x >> 3] |= 0x80 >> (x & 7);
    *info = icon->info;
    // Replaces the handles remembered from creation, whose bitmaps may be gone by now.
    info->hbmColor = color;
    info->hbmMask = mask;
    return TRUE;
}

BOOL DestroyIcon(HICON handle) {
    GdiGuard guard(GdiLock());
    if (!Find<Icon>(handle, ObjectKind::Icon)) return FALSE;
    return RemoveObject(handle) ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC handle, int x, int y, HICON iconHandle, int w, int h, UINT, HBRUSH flicker, UINT flags) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    Icon* icon = Find<Icon>(iconHandle, ObjectKind::Icon);
    if (!dc || !icon) return FALSE;
    // Zero or negative sizes select the icon's own size, which DrawIcon relies on.
    if (w <= 0) w = icon->width;
    if (h <= 0) h = icon->height;
    if (!(flags & DI_NORMAL)) flags = DI_NORMAL;
    RECT dest{dc->Tx(x), dc->Ty(y), dc->Tx(int64_t{x} + w), dc->Ty(int64_t{y} + h)};
    if (flicker) {
        (void)flicker;  // drawn straight to the target: no flicker-free buffer is needed
    }
    ForSpans(*dc, dest, [&](uint32_t* row, int py, int x0, int x1) {
        // Picks the nearest source row, measured from the unclipped top, so clipping does not
        // shift the picture. A 32 pixel icon drawn 16 high takes row 10 for offset 5.
        int sy = static_cast<int>(int64_t{py - dest.top} * icon->height / h);
        for (int px = x0; px < x1; ++px) {
            int sx = static_cast<int>(int64_t{px - dest.left} * icon->width / w);
            size_t i = static_cast<size_t>(sy) * icon->width + sx;
            uint32_t s = icon->color[i];
            uint32_t& d = row[px];
            if ((flags & DI_NORMAL) == DI_NORMAL && icon->hasAlpha) {
                d = Mix(d, s, s >> 24);
            } else if ((flags & DI_NORMAL) == DI_NORMAL) {
                // Where the mask is set the colour is XORed in: black leaves the destination's
                // colour as it is and white inverts it.
                d = icon->mask[i] ? ((d ^ s) & 0xFFFFFFu) | kOpaque : s | kOpaque;
            } else if (flags & DI_IMAGE) {
                d = s | kOpaque;
            } else if (!icon->mask[i]) {
                d = kOpaque;  // mask only: black where the icon is opaque
            }
        }
    });
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
