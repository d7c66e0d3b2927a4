// The "Account" page: the login name (a Vup number or an e-mail address)
// and the password, of which only the digest is stored.
#include <cstring>
#include <vector>

#include "CVupTexts.h"
#include "ProtocolStatus.h"
#include "VupAccount.h"
#include "VupOptionsPages.h"
#include "VupPageExchange.h"
#include "VupPageControls.h"
#include "VupPageIds.h"

namespace {

using namespace VupPageControls;

constexpr int kMaxName = 255;
// The placeholder's length: a longer text cannot be it.
constexpr int kMaxPasswordText = 14;

void ShowPasswordText(HWND page, bool show)
{
    HWND edit = GetDlgItem(page, IDC_VUP_PASSWORD);
    SendMessageW(edit, EM_SETPASSWORDCHAR, show ? 0 : u'*', 0);
    // Through the focus and back, so the edit repaints in its new form.
    HWND focus = GetFocus();
    SetFocus(edit);
    SetFocus(focus ? focus : GetDlgItem(page, IDC_VUP_SHOW_PASSWORD));
    InvalidateRect(edit, nullptr, TRUE);
}

void Fill(HWND page, VupAccount& account)
{
    SetLabel(page, IDC_VUP_PASSWORD_LABEL, 50, "Password");
    SetLabel(page, IDC_VUP_SHOW_PASSWORD_LABEL, 51, "Show password");
    SetLabel(page, IDC_VUP_SAVE_PASSWORD_LABEL, 52, "Save password");
    CVupAccountSettings& settings = account.Settings();
    SetText(page, IDC_VUP_ACCOUNT, settings.GetAccountName());
    BYTE digest[CVupAccountSettings::DigestSize] = {};
    settings.GetPasswordDigest(digest);
    static const BYTE kNone[CVupAccountSettings::DigestSize] = {};
    if (std::memcmp(digest, kNone, sizeof digest) != 0) {
        // The password itself is not known, only that one is stored.
        Check(page, IDC_VUP_SAVE_PASSWORD, true);
        SetText(page, IDC_VUP_PASSWORD, CJuxString(VupOptionsPages::PasswordPlaceholder));
        Enable(page, {IDC_VUP_SHOW_PASSWORD}, false);
    } else {
        Check(page, IDC_VUP_SAVE_PASSWORD, false);
        SetText(page, IDC_VUP_PASSWORD, CJuxString());
        Enable(page, {IDC_VUP_SHOW_PASSWORD}, true);
        Check(page, IDC_VUP_SHOW_PASSWORD, VupOptionsPages::GetShowPassword());
    }
    // The account's identity changes only while it is offline.
    if (account.GetStatus() != Protocols::StatusOffline)
        Enable(page,
               {IDC_VUP_ACCOUNT, IDC_VUP_PASSWORD, IDC_VUP_SHOW_PASSWORD, IDC_VUP_SAVE_PASSWORD,
                IDC_VUP_SHOW_PASSWORD_LABEL, IDC_VUP_SAVE_PASSWORD_LABEL},
               false);
}

struct Values {
    CJuxString name;
    bool newPassword = false;    // the stored password changes
    std::vector<BYTE> password;  // its stored form, empty for none
};

DlgPageResult Validate(HWND page, Values& values)
{
    if (VupOptionsPages::NormalizeAccountId(Text(page, IDC_VUP_ACCOUNT, kMaxName), values.name) < 0)
        return Refused(u"Not valid Vup number or E-mail", IDC_VUP_ACCOUNT);
    // The password is protected before anything is stored, so a failure
    // stores nothing of the sheet.
    CJuxString typed;
    if (IsChecked(page, IDC_VUP_SAVE_PASSWORD)) {
        typed = Text(page, IDC_VUP_PASSWORD, kMaxPasswordText);
        if (typed == CJuxString(VupOptionsPages::PasswordPlaceholder))
            return DlgPageResult{};  // untouched: the stored one stays
    }
    values.newPassword = true;
    if (!CVupAccountSettings::ProtectPassword(typed.Substring(0, VupOptionsPages::MaxPassword), values.password))
        return Refused(CVupTexts::Get(158, "The password cannot be saved: the protection of stored data failed "
                                           "(no home folder, or its key folder is open to other users)"),
                       IDC_VUP_PASSWORD);
    return DlgPageResult{};
}

void Store(HWND page, VupAccount& account, const Values& values)
{
    CVupAccountSettings& settings = account.Settings();
    SetText(page, IDC_VUP_ACCOUNT, values.name);
    const CJuxString previous = settings.GetAccountName();
    settings.SetAccountName(values.name);
    VupOptionsPages::SetShowPassword(IsChecked(page, IDC_VUP_SHOW_PASSWORD));
    if (values.newPassword)
        settings.SetProtectedPassword(values.password);
    if (values.name != previous)
        account.PostAccountChanged();
}

}  // namespace

DlgPageResult AccountPageExchange(HWND page, int direction, int accountNo)
{
    return VupPageExchange::WithAccount<Values>(page, direction, accountNo, Fill, Validate, Store);
}

int AccountPageCommand(HWND page, int id, int code, LPARAM)
{
    if (id == IDC_VUP_SHOW_PASSWORD && code == BN_CLICKED) {
        ShowPasswordText(page, IsChecked(page, IDC_VUP_SHOW_PASSWORD));
    } else if (id == IDC_VUP_PASSWORD && code == EN_CHANGE) {
        // The placeholder is gone: what is typed now may be shown.
        if (GetWindowTextLengthW(GetDlgItem(page, IDC_VUP_PASSWORD)) == 0)
            Enable(page, {IDC_VUP_SHOW_PASSWORD}, true);
    }
    return 0;
}
