/*
 * Keeps one DialogState per dialog window in a map shared by all threads. AddDialog makes the
 * entry, FindDialog hands out a raw pointer to it, and RemoveDialog takes it out and deletes the
 * font if the state owns it. The lock covers the map, not the states, so a caller that may have
 * destroyed its dialog has to look the pointer up again.
 */
#include "DialogState.h"

#include <map>
#include <memory>
#include <mutex>

namespace jux::dialogs {
namespace {

std::mutex g_lock;
std::map<HWND, std::unique_ptr<DialogState>>& Dialogs() {
    // Never freed, so dialogs closed during exit still find the map.
    static auto* dialogs = new std::map<HWND, std::unique_ptr<DialogState>>();
    return *dialogs;
}

struct ClassRegistration {
    ClassRegistration() {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = DefDlgProcW;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = kDialogClass;
        RegisterClassW(&wc);
    }
} g_class;

}  // namespace

const WCHAR kDialogClass[] = u"#32770";

DialogState* FindDialog(HWND dialog) {
    std::lock_guard lock(g_lock);
    auto it = Dialogs().find(dialog);
    return it == Dialogs().end() ? nullptr : it->second.get();
}

DialogState* AddDialog(HWND dialog) {
    std::lock_guard lock(g_lock);
    auto& slot = Dialogs()[dialog];
    slot = std::make_unique<DialogState>();
    return slot.get();
}

void RemoveDialog(HWND dialog) {
    std::unique_ptr<DialogState> gone;
    {
        std::lock_guard lock(g_lock);
        auto it = Dialogs().find(dialog);
        if (it == Dialogs().end()) {
            return;
        }
        // Moved out so that the font is deleted after the lock is released.
        gone = std::move(it->second);
        Dialogs().erase(it);
    }
    if (gone->ownsFont && gone->font) {
        DeleteObject(gone->font);
    }
}

void FontBaseUnits(HFONT font, int* x, int* y) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    // Average width, rounded: 364 pixels for the 52 letters give (364 / 26 + 1) / 2 = 7.
    GetTextExtentPoint32W(dc, kAlphabet, 52, &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *x = size.cx > 0 ? (size.cx / 26 + 1) / 2 : 8;
    *y = tm.tmHeight > 0 ? tm.tmHeight : 16;
}

}  // namespace jux::dialogs
