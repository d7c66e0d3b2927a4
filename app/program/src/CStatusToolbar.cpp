/*
 * Shows a toolbar button per account and paints the account's status pictures on it.
 * UpdateStatusButton stores the status in a map under a mutex, then adds or refreshes the button;
 * painting goes from the button's command to its account and copies the status out of the map. The
 * account number in the button's dwData links the two sides. Updates go through Send, which limits
 * the wait and gives up once closing has begun.
 */
#include "CStatusToolbar.h"

#include <commctrl.h>

#include "CAppearanceManager.h"
#include "HIDPI.h"
#include "ProgramIds.h"

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_CUSTOMERASE |
// TBSTYLE_LIST | TBSTYLE_WRAPABLE | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_BOTTOM
constexpr DWORD kToolbarStyle = 0x56003343;
constexpr UINT kSendTimeoutMs = 5000;

}  // namespace

HWND CStatusToolbar::Create(HWND parent)
{
    m_closing = false;
    m_toolbar = CreateWindowExW(0, TOOLBARCLASSNAME, nullptr, kToolbarStyle, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STATUS_TOOLBAR)),
                                reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), nullptr);
    if (!m_toolbar)
        return nullptr;
    SendMessageW(m_toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Scales a 16 pixel picture by integer division: 96 dpi gives 99 * 16 / 96 = 16, and 120 dpi
    // gives 123 * 16 / 96 = 20.
    int width = (g_HIDPI_LogPixelsX + 3) * 16 / 96;
    int height = (g_HIDPI_LogPixelsY + 3) * 16 / 96;
    SendMessageW(m_toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
    // Every button shows image 0, a blank the size of a status picture: the
    // custom drawing puts the account's pictures there, the text follows it.
    m_images = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (m_images) {
        ImageList_SetImageCount(m_images, 1);
        SendMessageW(m_toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
    }
    return m_toolbar;
}

// A toolbar control does not destroy its image list, so that is done here; the window handle is
// merely dropped.
void CStatusToolbar::Forget()
{
    m_toolbar = nullptr;
    if (m_images) {
        ImageList_Destroy(m_images);
        m_images = nullptr;
    }
}

// Returns 0 when closing, without a toolbar and after a timeout as well as for a real zero, so
// callers take 0 as no buttons or no answer.
LRESULT CStatusToolbar::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND toolbar = m_toolbar;
    if (m_closing || !toolbar)
        return 0;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(toolbar, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

void CStatusToolbar::UpdateStatusButton(int account, const AccountStatusInfo& info)
{
    {
        // The lock ends before the first send. The painting thread takes it in GetStatus, so
        // holding it while waiting for that thread would make each wait for the other.
        std::lock_guard<std::mutex> lock(m_lock);
        m_statuses[account] = info;
    }
    int count = static_cast<int>(Send(TB_BUTTONCOUNT, 0, 0));
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        TBBUTTON button{};
        if (Send(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)))
            found = static_cast<int>(button.dwData) == account;
    }
    if (!found) {
        TBBUTTON last{};
        // Buttons are appended, so the last one has the highest command id. Adding one to it stays
        // unique even after a button in the middle was removed.
        int command = ID_STATUS_BUTTON_FIRST;
        if (count > 0 && Send(TB_GETBUTTON, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last)))
            command = last.idCommand + 1;
        TBBUTTON button{};
        button.iBitmap = 0;
        button.idCommand = command;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = TBSTYLE_BUTTON;
        button.dwData = static_cast<DWORD_PTR>(account);
        button.iString = 0;
        Send(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&button));
    }
    // Only account 0 gets a text; for the others a repaint is enough to show the new pictures.
    if (account != 0) {
        if (found && m_toolbar && !m_closing)
            InvalidateRect(m_toolbar, nullptr, TRUE);
        return;
    }
    WCHAR text[100] = {};
    // Cuts the text to 99 units, so the last element of the zeroed buffer remains the terminator.
    int length = info.text.GetLength() < 99 ? info.text.GetLength() : 99;
    for (int i = 0; i < length; ++i)
        text[i] = info.text.GetUnits()[i];
    TBBUTTONINFOW change{};
    change.cbSize = sizeof change;
    change.dwMask = TBIF_TEXT;
    change.pszText = text;
    Send(TB_SETBUTTONINFO, ID_STATUS_BUTTON_FIRST, reinterpret_cast<LPARAM>(&change));
    if (m_toolbar && !m_closing)
        InvalidateRect(m_toolbar, nullptr, TRUE);
}

void CStatusToolbar::RemoveStatusButton(int account)
{
    int count = static_cast<int>(Send(TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (Send(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)) &&
            static_cast<int>(button.dwData) == account) {
            Send(TB_DELETEBUTTON, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

// Copies the status under the lock, so the caller can draw from it without holding the lock.
bool CStatusToolbar::GetStatus(int account, AccountStatusInfo& out)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_statuses.find(account);
    if (it == m_statuses.end())
        return false;
    out = it->second;
    return true;
}

bool CStatusToolbar::AccountOfCommand(int command, int* account)
{
    if (!m_toolbar)
        return false;
    LRESULT index = SendMessageW(m_toolbar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0);
    TBBUTTON button{};
    if (index < 0 || !SendMessageW(m_toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return false;
    *account = static_cast<int>(button.dwData);
    return true;
}

// Asks for item notifications, then for one after each item is painted, so the pictures land on
// top of the finished button.
LRESULT CStatusToolbar::OnCustomDraw(NMTBCUSTOMDRAW* draw)
{
    NMCUSTOMDRAW& item = draw->nmcd;
    switch (item.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT:
        break;
    default:
        return 0;
    }
    int account = 0;
    AccountStatusInfo info;
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    if (appearance && AccountOfCommand(static_cast<int>(item.dwItemSpec), &account) && GetStatus(account, info)) {
        // At 96 dpi the pictures start 4 pixels in and are 16 wide. In a button from 0 to 22 the
        // centre is 11 and half is 8, so they reach from 3 to 19.
        int left = item.rc.left + (g_HIDPI_LogPixelsX + 12) * 4 / 96;
        int right = left + (g_HIDPI_LogPixelsX + 3) * 16 / 96;
        int centre = (item.rc.top + item.rc.bottom) / 2;
        int half = (g_HIDPI_LogPixelsY + 6) * 8 / 96;
        HDC dc = item.hdc;
        // Later images are drawn over earlier ones in the same place; negative entries are
        // skipped.
        for (int i = 0; i < info.images.Count(); ++i) {
            if (info.images[i] >= 0)
                appearance->DrawImage(static_cast<unsigned>(info.images[i]), dc, left, centre - half, right,
                                      centre + half, true, 255);
        }
    }
    RECT edge = item.rc;
    DrawEdge(item.hdc, &edge, item.uItemState ? EDGE_SUNKEN : EDGE_ETCHED, BF_RECT);
    return 0;
}
