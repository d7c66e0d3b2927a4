/*
 * Prepares and finishes one off-screen paint of a window's client area, and aligns the backgrounds
 * of child controls. The two buffered steps share one OffScreen record, and the second may run
 * only after the first returned true, since it ends the paint begun there.
 */
#include "BufferedPaint.h"

namespace jux::paint {

bool BeginBuffered(HWND hwnd, HBRUSH background, OffScreen* off) {
    off->screen = BeginPaint(hwnd, &off->ps);
    if (!off->screen) {
        return false;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    off->width = client.right - client.left;
    off->height = client.bottom - client.top;
    off->memory = CreateCompatibleDC(off->screen);
    off->bitmap = off->memory ? CreateCompatibleBitmap(off->screen, off->width, off->height) : nullptr;
    if (!off->bitmap) {
        // Out of memory: draw straight to the screen rather than not at all.
        if (off->memory) {
            DeleteDC(off->memory);
            off->memory = nullptr;
        }
        return true;
    }
    off->oldBitmap = SelectObject(off->memory, off->bitmap);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    POINT oldBrushOrigin{};
    // For a client area at screen (100, 50) the origin becomes (-100, -50), so the pattern starts
    // at the screen's corner whichever window paints it.
    SetBrushOrgEx(off->memory, -origin.x, -origin.y, &oldBrushOrigin);
    FillRect(off->memory, &client, background);
    SetBrushOrgEx(off->memory, oldBrushOrigin.x, oldBrushOrigin.y, nullptr);
    SetBkMode(off->memory, TRANSPARENT);
    return true;
}

void EndBuffered(HWND hwnd, OffScreen* off) {
    // Without a memory DC the drawing already went to the screen.
    if (off->memory) {
        BitBlt(off->screen, 0, 0, off->width, off->height, off->memory, 0, 0, SRCCOPY);
        // A bitmap still selected into a DC cannot be deleted.
        SelectObject(off->memory, off->oldBitmap);
        DeleteObject(off->bitmap);
        DeleteDC(off->memory);
    }
    EndPaint(hwnd, &off->ps);
}

LRESULT AlignedControlColor(HDC childDc, HWND child, HBRUSH background) {
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    SetBrushOrgEx(childDc, -origin.x, -origin.y, nullptr);
    SetBkMode(childDc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(background);
}

}  // namespace jux::paint
