/*
 * Turns the OK and Cancel commands of a modal dialog into EndDialog calls, reports whether the
 * message was consumed, and supplies a background brush, which is null without an image service.
 */
#include "VupDialogCommands.h"

#include "CImageService.h"
#include "CJuxModalDialog.h"
#include "XStatusPicker.h"

namespace VupDialogCommands {

bool Handle(CJuxModalDialog& dialog, UINT message, WPARAM wParam)
{
    if (message != WM_COMMAND)
        return false;
    if (LOWORD(wParam) == IDOK) {
        dialog.EndDialog(IDOK);  // stays open when storing fails
        return true;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        dialog.EndDialog(IDCANCEL);
        return true;
    }
    return false;
}

HBRUSH SkinBrush()
{
    CImageService* images = XStatusPicker::GetImageService();
    return images ? images->GetBackgroundBrush(0) : nullptr;
}

}  // namespace VupDialogCommands
