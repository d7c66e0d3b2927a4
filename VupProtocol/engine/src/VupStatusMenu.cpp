// An account's status menu: the statuses, the privacy sub-menu and the
// extended-status picker. The callbacks run on the GUI thread and post the
// choice to the account's queue.
#include "AccountStatusInfo.h"
#include "CMenuInfo.h"
#include "CMenuItemInfo.h"
#include "CVupPlugin.h"
#include "ProtocolStatus.h"
#include "VupAccount.h"
#include "XStatusPicker.h"

namespace {

// The shared pointer keeps the account alive during the call; if the account is already gone, the
// click does nothing.
int StatusMenuCallback(int account, INT_PTR status)
{
    if (std::shared_ptr<VupAccount> found = CVupPlugin::Instance().FindAccount(account))
        found->PostStatusChoice(static_cast<int>(status));
    return 0;
}

int PrivacyMenuCallback(int account, INT_PTR mode)
{
    if (std::shared_ptr<VupAccount> found = CVupPlugin::Instance().FindAccount(account))
        found->PostPrivacyChoice(static_cast<int>(mode));
    return 0;
}

struct PrivacyRow {
    int mode;
    int textId;
    const char* fallback;
    int picture;
};

// In menu order.
const PrivacyRow kPrivacyRows[5] = {
    {1, 17, "Visible for all", 22},
    {3, 18, "Visible only for visible list", 23},
    {4, 19, "Visible for all except invisible list", 24},
    {5, 20, "Visible only for contact list", 25},
    {2, 21, "Invisible for all", 26},
};

// Maps a privacy mode to its picture, or -1 for a mode without a row, such as 0.
int PrivacyPicture(int mode)
{
    for (const PrivacyRow& row : kPrivacyRows) {
        if (row.mode == mode)
            return row.picture;
    }
    return -1;
}

}  // namespace

// Builds the menu anew from the current state, so check marks and pictures are those of the moment
// of the call.
void VupAccount::GetStatusMenuInfo(CJuxArray<CMenuItemInfo>& menu)
{
    CVupPlugin& plugin = CVupPlugin::Instance();
    // A code for which the plug-in has no row is left out without a gap.
    auto addStatus = [&](int code) {
        AccountStatusInfo row;
        if (!plugin.GetStatusRow(code, row))
            return;
        // The check mark follows the requested status, not the current one, so the choice already
        // shows while the account is connecting.
        CMenuItemInfo item(row.text, reinterpret_cast<void*>(&StatusMenuCallback), code == m_requestedStatus);
        item.icons = row.images;
        item.param = code;
        menu.Append(item);
    };
    // Each row is one block of the menu, closed by a separator. The -1 entries only fill up the
    // array and are skipped; 0 is a real status code.
    const int groups[4][5] = {{5, 6, 7, 8, 9}, {10, 11, 12, 13, 14}, {2, 3, 4, -1, -1}, {0, -1, -1, -1, -1}};
    for (const auto& group : groups) {
        for (int code : group) {
            if (code >= 0)
                addStatus(code);
        }
        menu.Append(CMenuItemInfo(CMenuItemInfo::Separator));
    }

    CMenuInfo privacy;
    for (const PrivacyRow& row : kPrivacyRows) {
        CMenuItemInfo item(plugin.Text(row.textId, row.fallback), reinterpret_cast<void*>(&PrivacyMenuCallback),
                           row.mode == m_privacyMode);
        item.icons.Append(plugin.Picture(row.picture));
        // The mode itself is the parameter, not the row number: the second row passes 3 to
        // PrivacyMenuCallback.
        item.param = row.mode;
        privacy.Append(item);
    }
    CMenuItemInfo privacyItem(plugin.Text(16, "Privacy status"), privacy);
    // Mode 0 means not known yet and has no row, so the sub-menu then stays without a picture.
    if (m_privacyMode != 0)
        privacyItem.icons.Append(plugin.Picture(PrivacyPicture(m_privacyMode)));
    menu.Append(privacyItem);

    CMenuItemInfo xStatus(plugin.Text(28, "Status picture"), reinterpret_cast<void*>(&OnXStatusMenuCommand), 0);
    // The pictures lie in index order, so no extended status (0) shows the first one.
    xStatus.icons.Append(plugin.Picture(XStatusPicker::FirstImage + GetXStatus()));
    // Here the parameter is the account number, while the items above pass the chosen value.
    xStatus.param = m_accountNo;
    menu.Append(xStatus);
}
