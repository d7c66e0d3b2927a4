/*
 * Thin helpers over the dialog control calls, with which pages exchange text, check marks and
 * enabled state and build a refusal result.
 */
#include "VupPageControls.h"

#include <vector>

#include "CVupTexts.h"

namespace VupPageControls {

void SetLabel(HWND dialog, int control, int textId, const char* fallback)
{
    SetText(dialog, control, CVupTexts::Get(textId, fallback));
}

// Returns at most `limit` units; longer text is cut. The buffer has one unit more for the
// terminating zero, so `limit` must not be negative.
CJuxString Text(HWND dialog, int control, int limit)
{
    std::vector<WCHAR> text(static_cast<size_t>(limit) + 1, 0);
    GetDlgItemTextW(dialog, control, text.data(), limit + 1);
    return CJuxString(text.data());
}

void SetText(HWND dialog, int control, const CJuxString& text)
{
    SetDlgItemTextW(dialog, control, static_cast<const WCHAR*>(text));
}

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

void Check(HWND dialog, int control, bool on) { CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED); }

void Enable(HWND dialog, std::initializer_list<int> controls, bool enable)
{
    for (int control : controls)
        EnableWindow(GetDlgItem(dialog, control), enable ? TRUE : FALSE);
}

// The result marks the exchange as failed, which keeps WithAccount from storing, and names the
// control at fault.
DlgPageResult Refused(const CJuxString& message, int control)
{
    DlgPageResult result;
    result.failed = true;
    result.message = message;
    result.focusControl = control;
    return result;
}

}  // namespace VupPageControls
