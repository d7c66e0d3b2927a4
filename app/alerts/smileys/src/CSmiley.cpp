/*
 * Turns a decoded GIF into one ready-to-draw bitmap per animation frame, so that drawing code need
 * not know GIF disposal rules. LoadGif fills picture and frameCount; the first getter call or
 * RenderFrames composes the frames into parallel arrays of bitmaps, keys, delays and transparency
 * flags. The atomic m_rendered then lets later calls skip the process-wide lock. LoadGif has to
 * come before the first getter call, because m_rendered is not cleared again.
 */
#include "CSmiley.h"

#include <string>

#include "CJuxCriticalSection.h"

namespace {

// Serialises the rendering of every smiley of the process.
CJuxCriticalSection& RenderLock()
{
    // Constructed on first use; C++ makes other threads that arrive meanwhile wait for the
    // construction to finish.
    static CJuxCriticalSection lock;
    return lock;
}

void Fill(HDC dc, int width, int height, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect{0, 0, width, height};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Copies `width` x `height` from src at (sx, sy) to dest at (dx, dy), keyed on
// `key` when the source has a transparent colour.
void CopyArea(HDC dest, int dx, int dy, int width, int height, HDC src, int sx, int sy, bool keyed, COLORREF key)
{
    if (keyed)
        TransparentBlt(dest, dx, dy, width, height, src, sx, sy, width, height, key);
    else
        BitBlt(dest, dx, dy, width, height, src, sx, sy, SRCCOPY);
}

}  // namespace

CSmiley::CSmiley() = default;

// Takes no lock, so no other thread may still be using the smiley; CSmileySet joins its threads
// before deleting. m_bitmaps stays null when nothing was rendered.
CSmiley::~CSmiley()
{
    if (m_bitmaps) {
        for (int i = 0; i < frameCount; ++i) {
            if (m_bitmaps[i])
                DeleteObject(m_bitmaps[i]);
        }
    }
    delete[] m_bitmaps;
    delete[] m_keys;
    delete[] m_delays;
    delete[] m_transparent;
}

void CSmiley::AddCode(const WCHAR* code)
{
    codes.Append(CJuxString(code));
}

void CSmiley::AddCode(const CJuxString& code)
{
    codes.Append(code);
}

// Returns true for a broken picture too: false is kept for one over maxPixels, and frameCount
// tells whether anything was decoded.
bool CSmiley::LoadGif(const CJuxString& gifPath, long long maxPixels)
{
    bool tooLarge = false;
    unsigned char* bytes = gifPath.GetBuffer(0);
    if (bytes) {
        // The decoder opens the file itself: give it the host's separators.
        std::string host(reinterpret_cast<const char*>(bytes));
        gifPath.FreeBuffer(bytes);
        for (char& c : host) {
            if (c == '\\')
                c = '/';
        }
        frameCount = ::LoadGif(picture, host.c_str(), maxPixels, &tooLarge);
    }
    path = gifPath;
    return !tooLarge;
}

HBITMAP CSmiley::GetBitmap(int frame)
{
    RenderFrames();
    // The null test matters when frameCount is positive but RenderFrames skipped composing, which
    // leaves the arrays unallocated.
    return Valid(frame) && m_bitmaps ? m_bitmaps[frame] : nullptr;
}

COLORREF CSmiley::GetKeyColour(int frame)
{
    RenderFrames();
    return Valid(frame) && m_keys ? m_keys[frame] : 0;
}

int CSmiley::GetDelay(int frame)
{
    RenderFrames();
    return Valid(frame) && m_delays ? m_delays[frame] : 0;
}

bool CSmiley::IsTransparent(int frame)
{
    RenderFrames();
    return Valid(frame) && m_transparent ? m_transparent[frame] : false;
}

void CSmiley::RenderFrames()
{
    // The acquire load pairs with the release store below: a thread that sees true also sees the
    // filled arrays and needs no lock.
    if (m_rendered.load(std::memory_order_acquire))
        return;
    CJuxLock lock(RenderLock());
    // Another thread may have rendered while this one waited for the lock.
    if (m_rendered.load(std::memory_order_relaxed))
        return;
    if (frameCount > 0 && picture.GetFrameCount() == frameCount)
        RenderLocked();
    // Set even when there was nothing to render, so a picture without frames is not tried again.
    m_rendered.store(true, std::memory_order_release);
}

void CSmiley::RenderLocked()
{
    const int width = picture.width;
    const int height = picture.height;
    m_bitmaps = new HBITMAP[frameCount]();
    m_keys = new COLORREF[frameCount]();
    m_delays = new int[frameCount]();
    m_transparent = new bool[frameCount]();

    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HDC scratch = CreateCompatibleDC(screen);
    HBITMAP scratchBitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldScratch = SelectObject(scratch, scratchBitmap);
    for (int i = 0; i < frameCount; ++i)
        m_bitmaps[i] = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldTarget = nullptr;

    // A second DC to read earlier frames from.
    HDC source = CreateCompatibleDC(screen);
    HGDIOBJ oldSource = nullptr;
    for (int p = 0; p < frameCount; ++p) {
        const CGifFrame* frame = picture.GetFrame(p);
        // GDI allows a bitmap in one DC at a time. Moving target on to frame p releases frame p-1,
        // which source may then select as base.
        HGDIOBJ previous = SelectObject(target, m_bitmaps[p]);
        if (!oldTarget)
            oldTarget = previous;
        m_keys[p] = frame->keyColor;
        m_delays[p] = frame->delay;
        m_transparent[p] = frame->transparent >= 0;
        Fill(target, width, height, m_keys[p]);
        Fill(scratch, width, height, m_keys[p]);

        // The picture the frame is drawn over, by the previous frame's disposal.
        int disposal = p == 0 ? 2 : picture.GetFrame(p - 1)->disposal;
        // An unspecified disposal (0) counts as "keep": the frame is drawn over the one before it.
        if (disposal == 0 && p >= 1)
            disposal = 1;
        // Restoring the picture before frame 0 means an empty background, as frame p-2 does not
        // exist here.
        if (disposal == 3 && p == 1)
            disposal = 2;
        // Stays -1 when the frame starts on plain key colour. With disposals 1, 2, 1 on frames 0
        // to 2, frame 1 is based on frame 0, frame 2 on nothing and frame 3 on frame 2.
        int base = -1;
        if (disposal == 1)
            base = p - 1;
        else if (disposal == 3)
            base = p - 2;
        if (base >= 0) {
            HGDIOBJ was = SelectObject(source, m_bitmaps[base]);
            if (!oldSource)
                oldSource = was;
            // Keyed on the base's own colour, so its transparent pixels leave this frame's key
            // colour showing where the two keys differ.
            CopyArea(target, 0, 0, width, height, source, 0, 0, m_transparent[base], m_keys[base]);
        }

        SetDIBitsToDevice(scratch, 0, 0, frame->width, frame->height, 0, 0, 0, frame->height, frame->pixels,
                          frame->GetBitmapInfo(), DIB_RGB_COLORS);
        CopyArea(target, frame->left, frame->top, frame->width, frame->height, scratch, 0, 0, m_transparent[p],
                 m_keys[p]);
    }
    if (oldSource)
        SelectObject(source, oldSource);
    DeleteDC(source);
    // Releases the last frame's bitmap, which GDI could not delete later while it was still
    // selected in a DC.
    if (oldTarget)
        SelectObject(target, oldTarget);
    SelectObject(scratch, oldScratch);
    DeleteObject(scratchBitmap);
    DeleteDC(scratch);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
    // frameCount keeps its value, since the range checks and the destructor still depend on it.
    picture.FreeFrames();
}
