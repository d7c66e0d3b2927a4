// Shell_NotifyIcon over the task bar's notification area. The shell keeps its
// own copy of every icon.
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "IconCopy.h"
#include "jux/TrayIcons.h"
#include "shellapi.h"

namespace {

// Held for the whole of Shell_NotifyIconW, so that the lookup, the task bar call and the change to
// the map act as one step between threads.
std::mutex g_lock;
// Maps window and id to the shell's copy of the icon, null if the icon was added without a
// picture. An entry exists exactly while its icon counts as added. The map is never freed, so
// calls made during static destruction still find it.
std::map<std::pair<HWND, UINT>, HICON>& Copies() {
    static auto* copies = new std::map<std::pair<HWND, UINT>, HICON>();
    return *copies;
}

// The tip up to its terminator, never past the field.
std::u16string TipOf(const NOTIFYICONDATAW& data) {
    size_t n = 0;
    while (n < 64 && data.szTip[n]) ++n;
    return std::u16string(data.szTip, n);
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
    if (!data || !data->hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(g_lock);
    auto key = std::make_pair(data->hWnd, data->uID);
    auto it = Copies().find(key);
    switch (message) {
        case NIM_ADD: {
            // A second add for the same window and id fails and leaves the first icon as it is.
            if (it != Copies().end() || !IsWindow(data->hWnd)) {
                return FALSE;
            }
            jux::TrayIcon icon;
            icon.hwnd = data->hWnd;
            icon.id = data->uID;
            icon.callbackMessage = (data->uFlags & NIF_MESSAGE) ? data->uCallbackMessage : 0;
            icon.icon = (data->uFlags & NIF_ICON) ? jux::shell::CopyIcon(data->hIcon) : nullptr;
            if (data->uFlags & NIF_TIP) {
                icon.tip = TipOf(*data);
            }
            if (!jux::AddTrayIcon(icon)) {
                // No map entry owns the copy yet, so it would leak if it were not destroyed here.
                if (icon.icon) DestroyIcon(icon.icon);
                return FALSE;
            }
            Copies()[key] = icon.icon;
            return TRUE;
        }
        case NIM_MODIFY: {
            if (it == Copies().end()) {
                return FALSE;
            }
            // Starts from the icon's present state, so that the parts whose flag is not set in
            // uFlags keep their values.
            jux::TrayIcon icon;
            for (const jux::TrayIcon& t : jux::GetTrayIcons()) {
                if (t.hwnd == data->hWnd && t.id == data->uID) icon = t;
            }
            HICON old = nullptr;
            if (data->uFlags & NIF_MESSAGE) icon.callbackMessage = data->uCallbackMessage;
            if (data->uFlags & NIF_ICON) {
                // The old copy is only noted here. It stays alive until the task bar has taken the
                // new one, and after a refusal it remains in use.
                old = it->second;
                icon.icon = jux::shell::CopyIcon(data->hIcon);
            }
            if (data->uFlags & NIF_TIP) {
                icon.tip = TipOf(*data);
            }
            if (!jux::ModifyTrayIcon(icon)) {
                // Only a copy made in this call may be destroyed. Without NIF_ICON the handle can
                // be the one the map still holds.
                if (data->uFlags & NIF_ICON && icon.icon) DestroyIcon(icon.icon);
                return FALSE;
            }
            it->second = icon.icon;
            if (old) DestroyIcon(old);
            return TRUE;
        }
        case NIM_DELETE: {
            if (it == Copies().end()) {
                return FALSE;
            }
            // Taken out of the task bar before its picture is destroyed, so the bar does not hold
            // a dead handle.
            jux::RemoveTrayIcon(data->hWnd, data->uID);
            if (it->second) DestroyIcon(it->second);
            Copies().erase(it);
            return TRUE;
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}
