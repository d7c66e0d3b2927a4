// Shell dialogs, full screen, activation records and the input panel.
#include <atomic>

#include "CMenuBar.h"
#include "IconCopy.h"
#include "jux/TaskBar.h"

namespace {

// There is no on-screen panel while a hardware keyboard is in use: the
// wishes are kept, the panel stays down.
std::atomic<bool> g_sipWanted{false};

}  // namespace

BOOL SipShowIM(DWORD flags) {
    g_sipWanted = (flags & SIPF_ON) != 0;
    return TRUE;
}

BOOL SipIsUp() {
    return FALSE;
}

BOOL SHSipPreference(HWND hwnd, SIPSTATE state) {
    if (hwnd && !IsWindow(hwnd)) {
        return FALSE;
    }
    if (state == SIP_UP) {
        SipShowIM(SIPF_ON);
    } else if (state == SIP_DOWN || state == SIP_FORCEDOWN) {
        SipShowIM(SIPF_OFF);
    }
    return TRUE;
}

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg)) {
        return FALSE;
    }
    HWND dlg = info->hDlg;
    DWORD flags = info->dwFlags;
    if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // SHIDIF_SIZEDLG leaves room for the menu bar; the full-screen sizes cover it.
        if ((flags & SHIDIF_SIZEDLG) && !(flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR))) {
            work.bottom -= jux::shell::CMenuBar::Height();
        }
        SetWindowPos(dlg, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (flags & (SHIDIF_DONEBUTTON | SHIDIF_CANCELBUTTON)) {
        SetWindowLongW(dlg, GWL_EXSTYLE, GetWindowLongW(dlg, GWL_EXSTYLE) | WS_EX_CAPTIONOKBTN);
        jux::RefreshTaskBar();
    }
    if (flags & SHIDIF_SIPDOWN) {
        SipShowIM(SIPF_OFF);
    }
    return TRUE;
}

BOOL SHDoneButton(HWND hwnd, DWORD state) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    LONG_PTR ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    ex = (state & SHDB_SHOW) ? (ex | WS_EX_CAPTIONOKBTN) : (ex & ~static_cast<LONG_PTR>(WS_EX_CAPTIONOKBTN));
    SetWindowLongW(hwnd, GWL_EXSTYLE, ex);
    jux::RefreshTaskBar();
    return TRUE;
}

BOOL SHFullScreen(HWND hwnd, DWORD state) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    if (state & SHFS_HIDETASKBAR) {
        jux::ShowTaskBar(false);
    } else if (state & SHFS_SHOWTASKBAR) {
        jux::ShowTaskBar(true);
    }
    // The input-panel button and the start icon live in the task bar, which has neither here.
    return TRUE;
}

BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
    if (!info || !IsWindow(hwnd)) {
        return FALSE;
    }
    if (LOWORD(wParam) == WA_INACTIVE) {
        // Keep where the focus was, to give it back on the next activation.
        HWND focus = GetFocus();
        info->hwndLastFocus = (focus && (focus == hwnd || IsChild(hwnd, focus))) ? focus : nullptr;
        info->fActive = 0;
        info->fSipOnDeactivation = 0;
    } else {
        info->fActive = 1;
        if (info->hwndLastFocus && IsWindow(info->hwndLastFocus) && IsChild(hwnd, info->hwndLastFocus)) {
            SetFocus(info->hwndLastFocus);
        }
        SipShowIM(info->fSipUp ? SIPF_ON : SIPF_OFF);
    }
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info) {
    if (!info || !IsWindow(hwnd)) {
        return FALSE;
    }
    if (wParam == SPI_SETSIPINFO) {
        info->fSipUp = 0;  // the panel never comes up here
    }
    return TRUE;
}
