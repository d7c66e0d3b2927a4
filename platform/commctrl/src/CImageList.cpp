/*
 * Keeps image lists as vectors of premultiplied 32-bit pixels and serves them through the
 * ImageList_ functions. A handle is the CImageList pointer itself, and From accepts it only while
 * it is registered in Lists. Bitmaps enter through ReadBitmap, Split cuts them into cells and
 * settles their transparency, and Draw or MakeIcon turns a stored cell back into output. Images
 * are addressed by position, so a removal shifts the indexes after it. g_listsLock covers the two
 * registry sets, not the contents of a list.
 */
#include "CImageList.h"

#include "jux/ImageLists.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace jux::controls {

namespace {
// Not recursive, and From takes it: call From before locking, as ImageList_Destroy and
// ProtectImageList do, or the thread deadlocks.
std::mutex g_listsLock;
// Allocated once and never freed, so the set still exists while static destructors run at exit.
std::set<CImageList*>& Lists() {
    static auto* lists = new std::set<CImageList*>();
    return *lists;
}
// Lists that ImageList_Destroy refuses to delete. Entries are added by ProtectImageList and never
// taken out.
std::set<CImageList*>& Protected() {
    static auto* lists = new std::set<CImageList*>();
    return *lists;
}
// Limits an image to 4096 * 4096 = 16,777,216 pixels, a product that still fits an int.
constexpr int kMaxSide = 4096;
}  // namespace

// The pointer is only compared with the registered ones and not dereferenced, so null or a foreign
// handle simply gives nullptr.
CImageList* CImageList::From(HIMAGELIST list) {
    std::lock_guard lock(g_listsLock);
    auto* p = reinterpret_cast<CImageList*>(list);
    return Lists().count(p) ? p : nullptr;
}

// Drops every image, even when the size stays the same, because each stored buffer holds exactly
// m_cx * m_cy pixels and Draw relies on that. A rejected size leaves the list as it was.
bool CImageList::SetSize(int cx, int cy) {
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide) {
        return false;
    }
    m_cx = cx;
    m_cy = cy;
    m_images.clear();
    return true;
}

// Growing appends fully transparent images; shrinking drops images from the end.
bool CImageList::SetCount(int count) {
    if (count < 0 || count > 65535) {
        return false;
    }
    m_images.resize(static_cast<size_t>(count), Pixels(static_cast<size_t>(m_cx) * m_cy, 0));
    return true;
}

// AlphaBlend needs colour channels already multiplied by alpha. Adding 127 rounds to nearest: for
// 0x80FF0000 the red becomes (255 * 128 + 127) / 255 = 128, giving 0x80800000.
uint32_t CImageList::Premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255) {
        return argb;
    }
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) | mul(argb & 0xFF);
}

// GetDIBits converts any source depth to top-down 32-bit rows. On failure the output arguments may
// already have been changed.
bool CImageList::ReadBitmap(HBITMAP bitmap, std::vector<uint32_t>& out, int& width, int& height) {
    BITMAP bm{};
    if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight == 0) {
        return false;
    }
    width = bm.bmWidth;
    height = std::abs(bm.bmHeight);
    // The width may exceed kMaxSide because one bitmap can be a strip of many images side by side.
    if (width > 65536 || height > kMaxSide) {
        return false;
    }
    BITMAPINFO info = jux::ArgbBitmapInfo(width, height);
    out.assign(static_cast<size_t>(width) * height, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines <= 0) {
        return false;
    }
    // Bitmaps of fewer than 32 bits carry no alpha.
    if (bm.bmBitsPixel != 32) {
        // A pixel read as 0x00123456 becomes 0xFF123456, so Split finds alpha in the bitmap and
        // keeps the pixel opaque.
        for (auto& p : out) {
            p |= 0xFF000000u;
        }
    }
    return true;
}

// Cuts the top m_cy rows into images from left to right and appends them. A width of 50 with m_cx
// 16 gives 3 images and ignores the last 2 columns. The mask must have the same width as argb,
// since one offset indexes both. Returns -1 when not even one image fits.
int CImageList::Split(const std::vector<uint32_t>& argb, int width, int height, const std::vector<uint32_t>* mask,
                      const COLORREF* key, bool useAlpha) {
    int count = width / m_cx;
    if (count <= 0 || height < m_cy) {
        return -1;
    }
    // A 32-bit bitmap whose alpha is all zero is opaque.
    bool anyAlpha = false;
    // With useAlpha false, anyAlpha stays false and the loop below forces every pixel opaque
    // before the key is applied. Otherwise one nonzero alpha anywhere in the strip makes the alpha
    // of all its images count.
    if (useAlpha) {
        anyAlpha = std::any_of(argb.begin(), argb.end(), [](uint32_t p) { return (p >> 24) != 0; });
    }
    int first = Count();
    for (int i = 0; i < count; ++i) {
        Pixels img(static_cast<size_t>(m_cx) * m_cy);
        for (int y = 0; y < m_cy; ++y) {
            for (int x = 0; x < m_cx; ++x) {
                size_t src = static_cast<size_t>(y) * width + static_cast<size_t>(i * m_cx + x);
                uint32_t p = argb[src];
                if (!anyAlpha) {
                    p |= 0xFF000000u;
                }
                if (mask && ((*mask)[src] & 0x00FFFFFFu) != 0) {
                    p = 0;  // white mask pixel: transparent
                }
                if (key) {
                    // COLORREF keeps red in the low byte, so red and blue swap before the
                    // comparison: pixel 0xFF102030 gives 0x00302010. Alpha takes no part.
                    COLORREF c = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
                    if (c == *key) {
                        p = 0;
                    }
                }
                img[static_cast<size_t>(y) * m_cx + x] = Premultiply(p);
            }
        }
        m_images.push_back(std::move(img));
    }
    return first;
}

// The mask counts only if the list was created with ILC_MASK and the mask covers the whole image;
// otherwise it is ignored and the image is still added.
int CImageList::Add(HBITMAP image, HBITMAP mask) {
    std::vector<uint32_t> argb, bits;
    int w, h, mw, mh;
    if (!ReadBitmap(image, argb, w, h)) {
        return -1;
    }
    bool useMask = (m_flags & ILC_MASK) && mask && ReadBitmap(mask, bits, mw, mh) && mw >= w && mh >= h;
    // Split reads image and mask at the same offset, so a wider mask is cut to the image's width.
    // Extra rows at the bottom do not move any offset and can stay.
    if (useMask && mw != w) {
        std::vector<uint32_t> cut(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            std::copy_n(bits.begin() + static_cast<ptrdiff_t>(y) * mw, w, cut.begin() + static_cast<ptrdiff_t>(y) * w);
        }
        bits.swap(cut);
    }
    return Split(argb, w, h, useMask ? &bits : nullptr, nullptr, true);
}

// CLR_DEFAULT means no colour key, which leaves every pixel opaque.
int CImageList::AddMasked(HBITMAP image, COLORREF key) {
    std::vector<uint32_t> argb;
    int w, h;
    if (!ReadBitmap(image, argb, w, h)) {
        return -1;
    }
    return Split(argb, w, h, nullptr, key == CLR_DEFAULT ? nullptr : &key, false);
}

// Converts through a scratch list of the same size and flags, so a failure leaves the old image in
// place. If the bitmap holds several images, the first is used.
bool CImageList::Replace(int index, HBITMAP image, HBITMAP mask) {
    if (index < 0 || index >= Count()) {
        return false;
    }
    CImageList one(m_cx, m_cy, m_flags);
    if (one.Add(image, mask) < 0) {
        return false;
    }
    m_images[static_cast<size_t>(index)] = std::move(one.m_images[0]);
    return true;
}

int CImageList::ReplaceIcon(int index, HICON icon) {
    ICONINFO ii{};
    if (!icon || !GetIconInfo(icon, &ii)) {
        return -1;
    }
    std::vector<uint32_t> argb, mask;
    int w = 0, h = 0, mw = 0, mh = 0;
    bool ok = ReadBitmap(ii.hbmColor, argb, w, h) && ReadBitmap(ii.hbmMask, mask, mw, mh);
    // GetIconInfo hands over two new bitmaps that the caller must delete, so both go before any of
    // the later returns.
    if (ii.hbmColor) {
        DeleteObject(ii.hbmColor);
    }
    if (ii.hbmMask) {
        DeleteObject(ii.hbmMask);
    }
    if (!ok || mw < w || mh < h) {
        return -1;
    }
    // Scale the icon to the list's size (nearest pixel).
    std::vector<uint32_t> fit(static_cast<size_t>(m_cx) * m_cy), fitMask(fit.size());
    for (int y = 0; y < m_cy; ++y) {
        for (int x = 0; x < m_cx; ++x) {
            // Maps each target pixel to a source pixel: for a 32-pixel icon in a 16-pixel list, x
            // = 5 reads sx = 10. The mask has its own row width, mw.
            int sx = x * w / m_cx, sy = y * h / m_cy;
            fit[static_cast<size_t>(y) * m_cx + x] = argb[static_cast<size_t>(sy) * w + sx];
            fitMask[static_cast<size_t>(y) * m_cx + x] = mask[static_cast<size_t>(sy) * mw + sx];
        }
    }
    CImageList one(m_cx, m_cy, m_flags | ILC_MASK);
    // The scaled pixels are exactly one cell in size, so this yields one image at index 0.
    one.Split(fit, m_cx, m_cy, &fitMask, nullptr, true);
    if (index < 0) {
        m_images.push_back(std::move(one.m_images[0]));
        return Count() - 1;
    }
    if (index >= Count()) {
        return -1;
    }
    m_images[static_cast<size_t>(index)] = std::move(one.m_images[0]);
    return index;
}

bool CImageList::Remove(int index) {
    if (index == -1) {
        m_images.clear();
        return true;
    }
    if (index < 0 || index >= Count()) {
        return false;
    }
    m_images.erase(m_images.begin() + index);
    return true;
}

// Works on a temporary copy, so the style effects do not touch the stored pixels. A dx or dy of
// zero or less means the list's own size, and ILD_MASK takes precedence over the blend styles.
bool CImageList::Draw(int index, HDC dc, int x, int y, int dx, int dy, UINT style) const {
    if (index < 0 || index >= Count() || !dc) {
        return false;
    }
    uint32_t* out = nullptr;
    HBITMAP dib = jux::CreateArgbBitmap(m_cx, m_cy, &out);
    if (!dib) {
        return false;
    }
    const Pixels& img = m_images[static_cast<size_t>(index)];
    std::copy(img.begin(), img.end(), out);
    if (style & ILD_MASK) {
        for (size_t i = 0; i < img.size(); ++i) {
            // Any pixel that is not fully transparent turns opaque black, which draws the
            // silhouette.
            out[i] = (img[i] >> 24) ? 0xFF000000u : 0;
        }
    } else if (style & (ILD_BLEND50 | ILD_BLEND25)) {
        // Selected look: half-way towards the highlight colour.
        COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
        uint32_t hr = hl & 0xFF, hg = (hl >> 8) & 0xFF, hb = (hl >> 16) & 0xFF;
        for (size_t i = 0; i < img.size(); ++i) {
            uint32_t a = img[i] >> 24;
            // The highlight is scaled by alpha first because the pixel is premultiplied; the mix
            // then stays within its alpha. With alpha 128, red 100 and highlight red 255 this
            // gives (100 + 128) / 2 = 114.
            uint32_t r = (((img[i] >> 16) & 0xFF) + hr * a / 255) / 2;
            uint32_t g = (((img[i] >> 8) & 0xFF) + hg * a / 255) / 2;
            uint32_t b = ((img[i] & 0xFF) + hb * a / 255) / 2;
            out[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, dib);
    int w = dx > 0 ? dx : m_cx, h = dy > 0 ? dy : m_cy;
    // The background has to be filled before blending, as transparent pixels let it show through.
    if (bk != CLR_NONE && !(style & ILD_TRANSPARENT)) {
        HBRUSH brush = CreateSolidBrush(bk);
        RECT r{x, y, x + w, y + h};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(dc, x, y, w, h, mem, 0, 0, m_cx, m_cy, blend);
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    return ok;
}

// Undoes the premultiplication, since icons carry straight alpha. The caller owns the icon and
// must destroy it.
HICON CImageList::MakeIcon(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    const Pixels& img = m_images[static_cast<size_t>(index)];
    std::vector<uint32_t> straight(img.size());
    // CreateBitmap expects rows padded to 16 bits: a width of 20 takes (20 + 15) / 16 * 2 = 4
    // bytes.
    std::vector<uint8_t> maskBits(static_cast<size_t>((m_cx + 15) / 16 * 2) * m_cy, 0);
    int stride = (m_cx + 15) / 16 * 2;
    for (int y = 0; y < m_cy; ++y) {
        for (int x = 0; x < m_cx; ++x) {
            uint32_t p = img[static_cast<size_t>(y) * m_cx + x];
            uint32_t a = p >> 24;
            if (a == 0) {
                // A set mask bit means transparent, with the leftmost pixel in the high bit: x =
                // 10 sets 0x20 in byte 1.
                maskBits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                straight[static_cast<size_t>(y) * m_cx + x] = 0;
            } else {
                // Rounded inverse of Premultiply: channel 64 at alpha 128 gives (64 * 255 + 64) /
                // 128 = 128. The cap keeps a channel larger than its alpha within a byte.
                auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                straight[static_cast<size_t>(y) * m_cx + x] =
                    (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
            }
        }
    }
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = CreateBitmap(m_cx, m_cy, 1, 32, straight.data());
    ii.hbmMask = CreateBitmap(m_cx, m_cy, 1, 1, maskBits.data());
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so these are still ours to delete.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return icon;
}

}  // namespace jux::controls

// ---- The device calls ----------------------------------------------------------

using jux::controls::CImageList;

// The list starts empty and becomes known to From once it is inserted into Lists.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx <= 0 || cy <= 0 || cx > jux::controls::kMaxSide || cy > jux::controls::kMaxSide) {
        return nullptr;
    }
    auto* list = new CImageList(cx, cy, flags);
    std::lock_guard lock(jux::controls::g_listsLock);
    jux::controls::Lists().insert(list);
    return list->Handle();
}

BOOL ImageList_Destroy(HIMAGELIST handle) {
    CImageList* list = CImageList::From(handle);
    if (!list) {
        return FALSE;
    }
    {
        // From has released the lock by now, so taking it again does not deadlock. The list is
        // unregistered before it is deleted, so later lookups fail.
        std::lock_guard lock(jux::controls::g_listsLock);
        if (jux::controls::Protected().count(list)) {
            return FALSE;
        }
        jux::controls::Lists().erase(list);
    }
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    CImageList* list = CImageList::From(handle);
    return list ? list->Count() : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count) {
    CImageList* list = CImageList::From(handle);
    // A count above INT_MAX turns negative in the cast, and SetCount rejects it.
    return list && list->SetCount(static_cast<int>(count));
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
    CImageList* list = CImageList::From(handle);
    return list ? list->Add(image, mask) : -1;
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask) {
    CImageList* list = CImageList::From(handle);
    return list ? list->AddMasked(image, mask) : -1;
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
    CImageList* list = CImageList::From(handle);
    return list ? list->ReplaceIcon(index, icon) : -1;
}

BOOL ImageList_Replace(HIMAGELIST handle, int index, HBITMAP image, HBITMAP mask) {
    CImageList* list = CImageList::From(handle);
    return list && list->Replace(index, image, mask);
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
    CImageList* list = CImageList::From(handle);
    return list && list->Remove(index);
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT style) {
    CImageList* list = CImageList::From(handle);
    return list && list->Draw(index, dc, x, y, 0, 0, style);
}

BOOL ImageList_DrawEx(HIMAGELIST handle, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF,
                      UINT style) {
    CImageList* list = CImageList::From(handle);
    if (!list) {
        return FALSE;
    }
    // Draw takes its background from the list, so the caller's colour is put there for one call
    // and the old one restored, also when drawing fails. CLR_DEFAULT keeps the list's own colour.
    COLORREF saved = list->bk;
    if (bk != CLR_DEFAULT) {
        list->bk = bk;
    }
    BOOL ok = list->Draw(index, dc, x, y, dx, dy, style);
    list->bk = saved;
    return ok;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    CImageList* list = CImageList::From(handle);
    if (!list || !cx || !cy) {
        return FALSE;
    }
    *cx = list->Width();
    *cy = list->Height();
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST handle, int cx, int cy) {
    CImageList* list = CImageList::From(handle);
    return list && list->SetSize(cx, cy);
}

HICON ImageList_GetIcon(HIMAGELIST handle, int index, UINT) {
    CImageList* list = CImageList::From(handle);
    return list ? list->MakeIcon(index) : nullptr;
}

// CLR_NONE is returned both for an unknown handle and for a list that had no background.
COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
    CImageList* list = CImageList::From(handle);
    if (!list) {
        return CLR_NONE;
    }
    COLORREF old = list->bk;
    list->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
    CImageList* list = CImageList::From(handle);
    return list ? list->bk : CLR_NONE;
}

// Protection lasts for the rest of the process. An unknown handle is ignored and a repeated call
// changes nothing.
void jux::ProtectImageList(HIMAGELIST handle) {
    if (CImageList* list = CImageList::From(handle)) {
        std::lock_guard lock(jux::controls::g_listsLock);
        jux::controls::Protected().insert(list);
    }
}

BITMAPINFO jux::ArgbBitmapInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, matching the y * width + x indexing used for
    // the pixels; a positive one would turn images upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The pixel memory belongs to the bitmap and is valid until the bitmap is deleted. On failure
// *bits is left unwritten.
HBITMAP jux::CreateArgbBitmap(int width, int height, uint32_t** bits) {
    BITMAPINFO info = jux::ArgbBitmapInfo(width, height);
    void* p = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!dib || !p) {
        if (dib) DeleteObject(dib);
        return nullptr;
    }
    *bits = static_cast<uint32_t*>(p);
    return dib;
}
