// Device contexts: making, saving, state, coordinates and capabilities.
#include "DeviceContext.h"
#include "Stock.h"

using namespace jux::gdi;

// Manages device contexts and the DcState in which they keep their drawing attributes. Simple
// attributes are read and exchanged through ReadState and SwapState, which take a pointer to the
// member, while points are set through MovePoint. SaveDC stacks copies of the whole state and
// RestoreDC writes one back. Moving the viewport or restoring a state must be followed by
// Invalidate. The functions look the DC up by handle and mostly return a failure value if none is
// found; GetDeviceCaps answers for the screen instead.
HDC CreateCompatibleDC(HDC) {
    GdiGuard guard(GdiLock());
    auto dc = std::make_shared<DeviceContext>();
    // A new DC starts on the shared default bitmap, so callers have to select their own before
    // drawing.
    dc->SetBitmap(DefaultBitmap());
    return AddAs<HDC>(dc);
}

BOOL DeleteDC(HDC dc) {
    GdiGuard guard(GdiLock());
    // Ensures the handle names a DC, so that other kinds of object cannot be removed through this
    // call.
    if (!FindDc(dc)) return FALSE;
    return RemoveObject(dc) ? TRUE : FALSE;
}

int SaveDC(HDC handle) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return 0;
    // The copy shares ownership of the selected objects, so they stay alive while the level is on
    // the stack. The returned depth is the number RestoreDC accepts, counted from 1.
    dc->Saved().push_back(dc->State());
    return static_cast<int>(dc->Saved().size());
}

BOOL RestoreDC(HDC handle, int saved) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return FALSE;
    auto& stack = dc->Saved();
    int count = static_cast<int>(stack.size());
    // Negative values count back from the newest level: with three saved, -1 means level 3 and -3
    // means level 1. Zero falls out of range and fails.
    int level = saved < 0 ? count + 1 + saved : saved;
    if (level < 1 || level > count) return FALSE;
    dc->State() = stack[level - 1];
    // Drops the restored level and all newer ones. The state has to be copied out first, since
    // this destroys the entry.
    stack.resize(level - 1);
    dc->Invalidate();
    return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    int dpi = dc ? dc->Dpi() : ScreenDpi();
    SIZE screen = ScreenSize();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case HORZRES: return screen.cx;
    case VERTRES: return screen.cy;
    // Converts pixels to millimetres at 25.4 per inch in whole numbers: 1920 pixels at 96 dpi give
    // 487680 / 960 = 508.
    case HORZSIZE: return screen.cx * 254 / (dpi * 10);
    case VERTSIZE: return screen.cy * 254 / (dpi * 10);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    default: return 0;
    }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return nullptr;
    DcState& s = dc->State();
    switch (type) {
    // A handle is the object's own address here; returning it passes no ownership to the caller.
    case OBJ_PEN: return s.pen.get();
    case OBJ_BRUSH: return s.brush.get();
    case OBJ_FONT: return s.font.get();
    case OBJ_BITMAP: return s.bitmap.get();
    default: return nullptr;
    }
}

template <class T>
static T SwapState(HDC handle, T DcState::*field, T value, T failed) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return failed;
    // The old value is read before the write, as setters return what was there before.
    T old = dc->State().*field;
    dc->State().*field = value;
    return old;
}

template <class T>
static T ReadState(HDC handle, T DcState::*field, T failed) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    return dc ? dc->State().*field : failed;
}

// Masking to 24 bits also keeps a stored colour from ever equalling CLR_INVALID, so a returned old
// colour cannot be mistaken for failure.
COLORREF SetTextColor(HDC dc, COLORREF c) { return SwapState<COLORREF>(dc, &DcState::textColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return ReadState<COLORREF>(dc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return SwapState<COLORREF>(dc, &DcState::bkColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return ReadState<COLORREF>(dc, &DcState::bkColor, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
    // Zero signals failure, so unknown modes are refused before they can be stored.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SwapState<int>(dc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return ReadState<int>(dc, &DcState::bkMode, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return SwapState<UINT>(dc, &DcState::textAlign, align, 0xFFFFFFFFu); }
UINT GetTextAlign(HDC dc) { return ReadState<UINT>(dc, &DcState::textAlign, 0xFFFFFFFFu); }
// The requested mode is ignored: R2_COPYPEN is reported as the previous mode for any valid DC.
int SetROP2(HDC dc, int) { return FindDc(dc) ? R2_COPYPEN : 0; }

static BOOL MovePoint(HDC handle, POINT DcState::*field, int x, int y, bool relative, LPPOINT previous,
                      bool clipMoves) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return FALSE;
    POINT& p = dc->State().*field;
    // The old point is handed out before the new one replaces it, for relative moves too.
    if (previous) *previous = p;
    if (relative) p = {p.x + x, p.y + y};
    else p = {x, y};
    // Only the viewport callers ask for this; the brush origin and current position leave the
    // cached state alone.
    if (clipMoves) dc->Invalidate();
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return MovePoint(dc, &DcState::viewport, x, y, false, previous, true);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return MovePoint(dc, &DcState::viewport, dx, dy, true, previous, true);
}
BOOL GetViewportOrgEx(HDC handle, LPPOINT origin) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !origin) return FALSE;
    *origin = dc->State().viewport;
    return TRUE;
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return MovePoint(dc, &DcState::brushOrigin, x, y, false, previous, false);
}
BOOL GetBrushOrgEx(HDC handle, LPPOINT origin) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !origin) return FALSE;
    *origin = dc->State().brushOrigin;
    return TRUE;
}
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    return MovePoint(dc, &DcState::current, x, y, false, previous, false);
}

int SetStretchBltMode(HDC dc, int mode) { return SwapState<int>(dc, &DcState::stretchMode, mode, 0); }
int GetStretchBltMode(HDC dc) { return ReadState<int>(dc, &DcState::stretchMode, 0); }

BOOL GetCurrentPositionEx(HDC handle, LPPOINT position) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !position) return FALSE;
    *position = dc->State().current;
    return TRUE;
}
