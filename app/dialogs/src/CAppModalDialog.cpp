/*
 * Gives modal dialogs their common command handling, soft key captions and background. OK and
 * Cancel go to EndDialog, the apply command runs a data exchange without ending the dialog, and
 * other messages go on to CJuxModalDialog.
 */
#include "CAppModalDialog.h"

#include "AppBackground.h"
#include "CAppearanceManager.h"

namespace {

// Language texts of the soft keys of menu 137.
constexpr int kTextApply = 210;
constexpr int kTextCancel = 209;

}  // namespace

CAppModalDialog::CAppModalDialog(HWND parent, int dialogId, int menuId, int menuIsToolbar)
    : CJuxModalDialog(GetModuleHandleW(nullptr), parent, dialogId, menuId, menuIsToolbar) {}

CAppModalDialog::~CAppModalDialog() = default;

INT_PTR CAppModalDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
            case IDOK:
                EndDialog(IDOK);
                return 1;
            case IDCANCEL:
                EndDialog(IDCANCEL);
                return 1;
            case kApplyCommand:
                // The result is not looked at, so a refused exchange still counts as a handled
                // command.
                DoDataExchange(1);
                return 1;
            default:
                break;
        }
    }
    return CJuxModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

// Only the apply/cancel menu gets captions here, for keys 0 and 1; the result is also 0 when the
// appearance manager or the text is missing.
int CAppModalDialog::GetSoftKeyCap(int key, CJuxString& caption) {
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    if (m_menuId != kApplyCancelMenu || !appearance || key < 0 || key > 1) {
        return 0;
    }
    return appearance->GetString(key == 0 ? kTextApply : kTextCancel, caption) ? 1 : 0;
}

HBRUSH CAppModalDialog::GetBkBrush() { return GetAppBackgroundBrush(); }
