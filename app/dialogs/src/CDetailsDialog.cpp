/*
 * Shows the details of one item on tabbed pages, with soft keys to update or close. A reload
 * message refills the existing pages, while the update command first asks for the page list again.
 */
#include "CDetailsDialog.h"

#include "ControlHelpers.h"

namespace {

constexpr int kTextUpdate = 212;
constexpr int kTextClose = 213;

}  // namespace

CDetailsDialog::CDetailsDialog(HWND parent, int itemId) : CTabDialog(parent, kMenu, 0) { m_itemId = itemId; }

CDetailsDialog::~CDetailsDialog() = default;

INT_PTR CDetailsDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam carries an item id; a message about another item is swallowed without touching the
    // pages.
    if (message == kReloadMessage) {
        if (static_cast<int>(wParam) == GetItemId() && PageCount() > 0)
            DoDataExchange(kDlgPageLoad);
        return 1;
    }
    // lParam is zero for a menu or soft key command, so a control that shares the id is not taken
    // for it.
    if (message == WM_COMMAND && LOWORD(wParam) == kUpdateCommand && !lParam) {
        // Asking again makes an online account fetch the details anew; the
        // pages themselves stay.
        CJuxArray<DlgPageInfo> again;
        GetPages(again);
        if (PageCount() > 0)
            DoDataExchange(kDlgPageLoad);
        return 1;
    }
    return CTabDialog::DialogProc(hwnd, message, wParam, lParam);
}

int CDetailsDialog::GetSoftKeyCap(int key, CJuxString& caption)
{
    if (key != 0 && key != 1)
        return 0;
    caption = LocalizedText(key == 0 ? kTextUpdate : kTextClose, key == 0 ? u"Update" : u"Close");
    return 1;
}
