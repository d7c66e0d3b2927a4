/*
 * Wraps small Win32 chores for dialogs: clipboard text, window and combo texts, list views,
 * owner-drawn picture buttons and arrow-key focus movement. The localized setters look a text up
 * through LocalizedText and hand it on as a CJuxString, whose null unit pointer is replaced by an
 * empty string before it reaches Win32. UseArrowKeyButtonProc installs ArrowKeyButtonProc and
 * keeps the replaced procedure in g_buttonProc, to which the new one forwards messages.
 */
#include "ControlHelpers.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "AppBackground.h"
#include "CAppearanceManager.h"

namespace {

// Scales a length given at 96 dpi, rounding as the device does.
int IconSide(int dpi) { return (dpi + 3) * 16 / 96; }
// Adding 48 rounds halves up: 96 dpi gives 144 / 96 = 1, 144 dpi gives 192 / 96 = 2.
int OnePixel(int dpi) { return (dpi + 48) / 96; }
int FocusInset(int dpi) { return (dpi + 24) * 2 / 96; }

// Null until the first button is subclassed; one saved procedure serves them all.
WNDPROC g_buttonProc = nullptr;

}  // namespace

void CopyTextToClipboard(const WCHAR* text, int length)
{
    if (!text)
        return;
    // A negative length means the text is null-terminated and is measured here.
    if (length < 0)
        length = static_cast<int>(std::char_traits<WCHAR>::length(text));
    // LMEM_FIXED returns a plain pointer, so the block is written without locking. The extra unit
    // holds the terminator that CF_UNICODETEXT requires.
    auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (static_cast<size_t>(length) + 1) * sizeof(WCHAR)));
    if (!block)
        return;
    std::memcpy(block, text, static_cast<size_t>(length) * sizeof(WCHAR));
    block[length] = 0;
    // The block is filled before opening, so a failure up to here leaves the old clipboard content
    // in place.
    if (!OpenClipboard(nullptr)) {
        LocalFree(block);
        return;
    }
    EmptyClipboard();
    // The clipboard owns the block once it took it.
    if (!SetClipboardData(CF_UNICODETEXT, block))
        LocalFree(block);
    CloseClipboard();
}

bool IsClipboardTextAvailable() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }

void SetWindowTextString(HWND wnd, const CJuxString& text)
{
    SetWindowTextW(wnd, text.GetUnits() ? text.GetUnits() : u"");
}

void GetWindowTextString(HWND wnd, CJuxString& out)
{
    int length = GetWindowTextLengthW(wnd);
    // One unit more than the length for the terminator; an empty window still gets a one-unit
    // buffer.
    std::vector<WCHAR> text(static_cast<size_t>(length > 0 ? length : 0) + 1, 0);
    int read = GetWindowTextW(wnd, text.data(), static_cast<int>(text.size()));
    // The count actually read decides the end, since the text may have changed after its length
    // was asked.
    text[static_cast<size_t>(read > 0 ? read : 0)] = 0;
    out = CJuxString(text.data());
}

CJuxString LocalizedText(int textId, const WCHAR* fallback)
{
    return CAppearanceManager::TextOf(textId, fallback ? fallback : u"");
}

void SetWindowTextLocalized(HWND wnd, int textId, const WCHAR* fallback)
{
    SetWindowTextString(wnd, LocalizedText(textId, fallback));
}

void AddComboStringLocalized(HWND combo, int textId, const WCHAR* fallback)
{
    CJuxString text = LocalizedText(textId, fallback);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetUnits() ? text.GetUnits() : u""));
}

int GetFirstSelectedListItem(HWND list)
{
    int count = ListView_GetItemCount(list);
    for (int row = 0; row < count; ++row) {
        if (ListView_GetItemState(list, row, LVIS_SELECTED) & LVIS_SELECTED)
            return row;
    }
    return -1;
}

void SetListBackground(HWND list)
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    if (!appearance)
        return;
    HBITMAP bitmap = appearance->CreateBackgroundBitmap(0, list);
    if (!bitmap)
        return;
    LVBKIMAGEW image{};
    image.ulFlags = LVBKIF_SOURCE_HBITMAP | LVBKIF_STYLE_TILE;
    image.hbm = bitmap;
    ListView_SetBkImage(list, &image);
    DeleteObject(bitmap);
}

// Column 0 is deleted repeatedly because the remaining columns move down by one.
void ClearListView(HWND list)
{
    ListView_DeleteAllItems(list);
    // A list view refuses to delete a column it does not have.
    while (ListView_DeleteColumn(list, 0)) {
    }
}

void DrawImageButtonItem(const DRAWITEMSTRUCT& item, int imageIndex)
{
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    POINT origin{0, 0};
    ClientToScreen(item.hwndItem, &origin);
    POINT oldOrigin{};
    // Shifts the brush so its pattern starts at the screen's corner: a button at screen (30, 40)
    // gets origin (-30, -40), and the pattern runs on across neighbouring buttons. The old origin
    // is put back because the caller owns the DC.
    SetBrushOrgEx(dc, -origin.x, -origin.y, &oldOrigin);
    FillRect(dc, &rect, GetAppBackgroundBrush());
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);

    HDC screen = GetDC(nullptr);
    int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    int width = IconSide(dpiX);
    int height = IconSide(dpiY);
    int left = (rect.left + rect.right - width) / 2;
    int top = (rect.top + rect.bottom - height) / 2;
    // Needs both the selection action and the selected state; a plain full redraw takes the raised
    // look.
    bool pressed = (item.itemAction & ODA_SELECT) && (item.itemState & ODS_SELECTED);
    if (pressed) {
        left += OnePixel(dpiX);
        top += OnePixel(dpiY);
    }
    if (CAppearanceManager* appearance = CAppearanceManager::Instance(); appearance && imageIndex >= 0)
        appearance->DrawImage(static_cast<unsigned>(imageIndex), dc, left, top, left + width, top + height, true, 255);
    DrawEdge(dc, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    if ((item.itemAction & (ODA_SELECT | ODA_FOCUS)) && (item.itemState & ODS_FOCUS)) {
        RECT focus = rect;
        InflateRect(&focus, -FocusInset(dpiX), -FocusInset(dpiY));
        DrawFocusRect(dc, &focus);
    }
}

LRESULT ArrowKeyButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Claims Tab and the arrows, which the dialog manager would otherwise handle itself.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS;
    if (message == WM_KEYDOWN) {
        switch (wParam) {
        case VK_TAB:
        case VK_RIGHT:
        case VK_DOWN:
            // Posted, so the focus moves after this key message is finished; wParam 0 means the
            // next control, 1 the previous.
            PostMessageW(GetParent(button), WM_NEXTDLGCTL, 0, 0);
            break;
        case VK_LEFT:
        case VK_UP:
            PostMessageW(GetParent(button), WM_NEXTDLGCTL, 1, 0);
            break;
        default:
            break;
        }
    }
    return g_buttonProc ? CallWindowProcW(g_buttonProc, button, message, wParam, lParam)
                        : DefWindowProcW(button, message, wParam, lParam);
}

void UseArrowKeyButtonProc(HWND button)
{
    // Called twice for one button, this returns ArrowKeyButtonProc itself; saving that would make
    // it call itself endlessly.
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ArrowKeyButtonProc)));
    // Every button shares the class procedure; the first one saves it.
    if (!g_buttonProc && previous != &ArrowKeyButtonProc)
        g_buttonProc = previous;
}
