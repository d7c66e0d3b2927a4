/*
 * Each function builds its dialog on the stack and runs it modally. The file, font and colour
 * pickers copy the choice from the dialog class's static getter only after IDOK, so any other
 * result, a failed opening included, leaves the caller's variable as it was.
 */
#include "CommonDialogs.h"

#include "CColorChooserDialog.h"
#include "CColorSchemeDialog.h"
#include "CFileBrowseDialog.h"
#include "CFontDialog.h"

bool RunFileBrowser(HWND parent, const WCHAR* filters, bool open, CJuxString& path)
{
    CFileBrowseDialog dialog(parent, filters, open);
    if (dialog.DoModal() != IDOK)
        return false;
    path = CFileBrowseDialog::GetResultPath();
    return true;
}

bool RunFontDialog(HWND parent, LOGFONTW& font)
{
    CFontDialog dialog(parent, font);
    if (dialog.DoModal() != IDOK)
        return false;
    font = CFontDialog::GetFont();
    return true;
}

bool RunColorChooser(HWND parent, COLORREF& color)
{
    CColorChooserDialog dialog(parent, color);
    if (dialog.DoModal() != IDOK)
        return false;
    color = CColorChooserDialog::GetColor();
    return true;
}

int RunColorSchemeEditor(HWND parent, const CJuxString& skin)
{
    CColorSchemeDialog dialog(parent, skin);
    return dialog.DoModal();
}
