/*
 * Label and caption texts are fetched by number, with the English wording passed along at each
 * call.
 */
#include "CommonDialogText.h"

#include "ControlHelpers.h"

void SetDialogLabels(HWND dialog, std::initializer_list<DialogLabel> labels)
{
    for (const DialogLabel& label : labels)
        SetWindowTextLocalized(GetDlgItem(dialog, label.control), label.textId, label.english);
}

int OkCancelSoftKeyCap(int key, CJuxString& caption)
{
    // caption stays untouched here.
    if (key < 0 || key > 1)
        return 0;
    caption = key == 0 ? LocalizedText(208, u"OK") : LocalizedText(209, u"Cancel");
    return 1;
}
