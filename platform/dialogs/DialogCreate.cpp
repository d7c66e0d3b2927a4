// Creating a dialog window and its controls from a template.
#include "CDialogTemplate.h"
#include "DialogState.h"

using namespace jux::dialogs;

namespace {

// Scales and rounds to the nearest, with halves going away from zero: 7 * 6 / 4 is 10.5 and gives
// (42 + 2) / 4 = 11, and -7 gives -11. The product is 64 bits wide so that it cannot overflow. The
// divisor must be positive.
int MulDivRound(int value, int mul, int div) {
    const long long v = static_cast<long long>(value) * mul;
    return static_cast<int>(v >= 0 ? (v + div / 2) / div : (v - div / 2) / div);
}

// Reports through owned whether the caller has to delete the font. The stock font, used when no
// face is given or creation fails, must not be deleted.
HFONT MakeFont(const DialogTemplate& t, bool* owned) {
    *owned = false;
    if (!(t.style & DS_SETFONT) || t.faceName.empty()) {
        return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    LOGFONTW lf{};
    // Turns points into pixels, 72 points to the inch: 8 points at 96 dpi give (768 + 36) / 72 =
    // 11. Size 0 counts as 8 points.
    lf.lfHeight = -MulDivRound(t.pointSize ? t.pointSize : 8, dpi > 0 ? dpi : 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    // Longer names are cut to leave the last place for the closing zero that the cleared structure
    // already holds.
    const size_t n = std::min<size_t>(t.faceName.size(), LF_FACESIZE - 1);
    std::copy_n(t.faceName.begin(), n, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) {
        return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    *owned = true;
    return font;
}

// Dialog units are quarters of the base width and eighths of the base height. The right and bottom
// edges are converted as positions, not as sizes, so a control ending at unit 6 and one starting
// there meet on the same pixel.
RECT ToPixels(const DialogState& s, int x, int y, int cx, int cy) {
    return RECT{MulDivRound(x, s.baseX, 4), MulDivRound(y, s.baseY, 8), MulDivRound(x + cx, s.baseX, 4),
                MulDivRound(y + cy, s.baseY, 8)};
}

// Where the dialog window goes, in its parent's client coordinates (the
// screen for a top-level dialog).
RECT Place(const DialogTemplate& t, const DialogState& s, HWND parent) {
    RECT r = ToPixels(s, t.x, t.y, t.cx, t.cy);
    if (t.style & WS_BORDER) {
        r.right += 2;
        r.bottom += 2;
    }
    // A child's rectangle is already in its parent's client coordinates, so it is neither centred
    // nor shifted.
    if (t.style & WS_CHILD) {
        return r;
    }
    if (t.style & DS_CENTER) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // Shifts by the centred position minus the present one: in a work area from 0 to 800, a
        // dialog 200 wide at 10 moves by 300 - 10 = 290.
        OffsetRect(&r, (work.left + work.right - (r.right - r.left)) / 2 - r.left,
                   (work.top + work.bottom - (r.bottom - r.top)) / 2 - r.top);
        return r;
    }
    // DS_ABSALIGN means the template's position is already in screen coordinates.
    if (parent && !(t.style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        OffsetRect(&r, origin.x, origin.y);
    }
    return r;
}

bool CreateItem(HWND dialog, HINSTANCE instance, const DialogState& s, const DialogItem& item) {
    RECT r = ToPixels(s, item.x, item.y, item.cx, item.cy);
    // The id travels in the menu argument, as usual for child windows. The creation data stays in
    // the template, which goes away when CreateDialogFromData returns, so a control must not keep
    // the pointer.
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(),
                                   item.title.c_str(), item.style | WS_CHILD, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                   item.creationData.empty() ? nullptr
                                                             : const_cast<BYTE*>(item.creationData.data()));
    if (!control) {
        return false;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    if (item.titleOrdinal) {
        HICON icon = LoadIconW(instance, MAKEINTRESOURCE(item.titleOrdinal));
        // A missing icon leaves the control without a picture and does not fail the dialog.
        if (icon) {
            SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
    }
    return true;
}

}  // namespace

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param) {
    // The caller's template comes without a length, so 0 is passed for an unknown size.
    return jux::dialogs::CreateDialogFromData(instance, tmpl, 0, parent, proc, param);
}

namespace jux::dialogs {

HWND CreateDialogFromData(HINSTANCE instance, const void* data, size_t size, HWND parent, DLGPROC proc,
                          LPARAM param) {
    std::optional<DialogTemplate> t = DialogTemplate::Read(data, size);
    if (!t) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The window's size depends on the font, but the state entry needs the window. The font and
    // base units are therefore worked out in a local copy and moved into the entry later.
    DialogState probe;
    probe.font = MakeFont(*t, &probe.ownsFont);
    FontBaseUnits(probe.font, &probe.baseX, &probe.baseY);
    const RECT r = Place(*t, probe, parent);
    // The dialog stays hidden until its controls exist and WM_INITDIALOG has run; the end of the
    // function shows it.
    const DWORD style = t->style & ~static_cast<DWORD>(WS_VISIBLE);
    const std::u16string cls = t->className.empty() ? std::u16string(kDialogClass) : t->className;
    HWND dialog = CreateWindowExW(t->exStyle | WS_EX_CONTROLPARENT, cls.c_str(), t->title.c_str(), style, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, parent, nullptr, instance, nullptr);
    if (!dialog) {
        // No state entry holds the font yet, so it has to be deleted here.
        if (probe.ownsFont) {
            DeleteObject(probe.font);
        }
        return nullptr;
    }
    DialogState* s = AddDialog(dialog);
    *s = probe;
    // Stored before the controls are made, so the procedure already receives messages they cause,
    // even ahead of WM_INITDIALOG.
    SetWindowLongPtrW(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    for (const DialogItem& item : t->items) {
        // One control that cannot be made fails the whole dialog. The error code is set after
        // DestroyWindow, whose handlers could change it.
        if (!CreateItem(dialog, instance, *s, item)) {
            DestroyWindow(dialog);
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
    }
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may end the dialog while handling WM_INITDIALOG.
    if (!IsWindow(dialog)) {
        return nullptr;
    }
    if (t->style & WS_VSCROLL) {
        OnResetScroll(dialog);
    }
    // Focus is set only if the procedure asked for it by returning non-zero, and only if its
    // handler left the first control in existence.
    if (focus && first && IsWindow(first)) {
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
    if (t->style & WS_VISIBLE) {
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

}  // namespace jux::dialogs

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    if (!res) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The resource's size goes along, so reads are held to its end.
    return jux::dialogs::CreateDialogFromData(instance, LockResource(LoadResource(instance, res)),
                                              SizeofResource(instance, res), parent, proc, param);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* s = FindDialog(dialog);
    // Only windows with a dialog state have base units; others fail and leave the rectangle
    // unchanged.
    if (!s || !rect) {
        return FALSE;
    }
    *rect = ToPixels(*s, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    int x = 0;
    int y = 0;
    FontBaseUnits(nullptr, &x, &y);
    // The horizontal unit is in the low word and the vertical one in the high word.
    return MAKELONG(x, y);
}
