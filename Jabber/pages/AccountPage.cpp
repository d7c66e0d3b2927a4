// The "Account" page: user name, password, resource, server, port and SSL.
#include <atomic>
#include <iterator>

#include "OptionsPages.h"

namespace {

constexpr int kName = 1015;
constexpr int kPassword = 1016;
constexpr int kShowPassword = 1017;
constexpr int kSavePassword = 1018;
constexpr int kResource = 1019;
constexpr int kServer = 1020;
constexpr int kPort = 1021;
constexpr int kSsl = 1022;
constexpr int kShowLabel = 1007;
constexpr int kSaveLabel = 1008;
constexpr int kSslLabel = 1009;
constexpr int kMaxText = 255;
// 5222 is the standard XMPP client port and 5223 the customary one for connections that start with
// TLS. AccountPageCommand writes one of them when the SSL box is clicked.
constexpr int kSslPort = 5223;
constexpr int kPlainPort = 5222;

// These items can be used only while the account is offline. The three labels belong to the check
// boxes and are switched along with them.
constexpr int kLocked[] = {kName,      kPassword, kShowPassword, kSavePassword, kResource, kServer,
                           kPort,      kSsl,      kShowLabel,    kSaveLabel,    kSslLabel};

// The last state of "Show password" on any account's page; not saved.
std::atomic<bool> g_showPassword{false};

// The edit control does not redraw itself when its password character changes, hence the
// InvalidateRect. A character of 0 shows the text as typed.
void ShowPasswordText(HWND page, bool show)
{
    HWND edit = GetDlgItem(page, kPassword);
    SendMessageW(edit, EM_SETPASSWORDCHAR, show ? 0 : u'*', 0);
    InvalidateRect(edit, nullptr, TRUE);
}

void Load(HWND page, const JabberAccount& account)
{
    using JabberPages::SetLabel;
    SetLabel(page, 1001, 14, u"Username");
    SetLabel(page, 1002, 15, u"Password");
    SetLabel(page, kShowLabel, 16, u"Show password");
    SetLabel(page, kSaveLabel, 17, u"Save password");
    SetLabel(page, 1003, 18, u"Resource");
    SetLabel(page, 1004, 19, u"Server");
    SetLabel(page, 1005, 20, u"Port");
    SetLabel(page, kSslLabel, 21, u"Use SSL");
    const JabberSettings& settings = account.Settings();
    SetDlgItemTextW(page, kName, settings.GetName());
    CJuxString password = settings.GetPassword();
    bool offline = account.ConnectionState() == 0;
    // This has to come before the password branches: the list contains kShowPassword, which the
    // branch for a stored password disables again.
    JabberPages::EnableItems(page, kLocked, static_cast<int>(std::size(kLocked)), offline);
    if (password.GetLength() == 0) {
        CheckDlgButton(page, kSavePassword, BST_UNCHECKED);
        SetDlgItemTextW(page, kPassword, u"");
        bool show = g_showPassword.load();
        CheckDlgButton(page, kShowPassword, show ? BST_CHECKED : BST_UNCHECKED);
        ShowPasswordText(page, show);
    } else {
        // The stored password itself is never shown.
        CheckDlgButton(page, kSavePassword, BST_CHECKED);
        ShowPasswordText(page, false);
        SetDlgItemTextW(page, kPassword, JabberPages::PasswordMask);
        EnableWindow(GetDlgItem(page, kShowPassword), FALSE);
    }
    SetDlgItemTextW(page, kResource, settings.GetResource());
    SetDlgItemTextW(page, kServer, settings.GetServer());
    SetDlgItemInt(page, kPort, static_cast<UINT>(settings.GetPort()), FALSE);
    CheckDlgButton(page, kSsl, settings.GetSsl() ? BST_CHECKED : BST_UNCHECKED);
}

void Store(HWND page, JabberAccount& account)
{
    const JabberSettings& settings = account.Settings();
    // The old name and server are read before anything is stored, because the end of the function
    // compares them with the new ones.
    CJuxString previousName = settings.GetName();
    CJuxString previousServer = settings.GetServer();
    settings.SetName(JabberPages::ItemText(page, kName, kMaxText));
    g_showPassword = IsDlgButtonChecked(page, kShowPassword) == BST_CHECKED;
    // There are three outcomes: an unticked box clears the stored password, a ticked one with the
    // mask still in the field keeps it, and a ticked one with other text stores that text.
    if (IsDlgButtonChecked(page, kSavePassword) == BST_CHECKED) {
        CJuxString typed = JabberPages::ItemText(page, kPassword, kMaxText);
        // An untouched mask keeps the stored password.
        if (typed != CJuxString(JabberPages::PasswordMask))
            settings.SetPassword(typed);
    } else {
        settings.SetPassword(CJuxString());
    }
    settings.SetResource(JabberPages::ItemText(page, kResource, kMaxText));
    settings.SetServer(JabberPages::ItemText(page, kServer, kMaxText));
    // If the field gives no number, the port stored before stays.
    int port = 0;
    if (JabberPages::ItemNumber(page, kPort, &port))
        settings.SetPort(port);
    settings.SetSsl(IsDlgButtonChecked(page, kSsl) == BST_CHECKED);
    // Without manual connection settings the connection follows the server.
    if (!settings.GetManual()) {
        settings.SetManualServer(settings.GetServer());
        settings.SetManualPort(settings.GetPort());
    }
    // Only a new name or server is announced; a changed password, resource or port is stored
    // without it.
    if (settings.GetName() != previousName || settings.GetServer() != previousServer)
        account.PostAccountChanged();
}

}  // namespace

DlgPageResult AccountPageProc(HWND page, int direction, int accountNumber)
{
    return JabberPages::ExchangeWithAccount(page, direction, accountNumber, Load, Store);
}

// Reacts to the user's input between Load and Store. It changes only the dialog; nothing is stored
// until the page is.
int AccountPageCommand(HWND page, int id, int code, LPARAM)
{
    if (id == kShowPassword && code == BN_CLICKED) {
        ShowPasswordText(page, IsDlgButtonChecked(page, kShowPassword) == BST_CHECKED);
    } else if (id == kPassword && code == EN_CHANGE) {
        // A newly typed password may be shown.
        if (GetWindowTextLengthW(GetDlgItem(page, kPassword)) == 0)
            EnableWindow(GetDlgItem(page, kShowPassword), TRUE);
    } else if (id == kSsl && code == BN_CLICKED) {
        // A click replaces whatever port is in the field, a custom one too. Load ticks the box
        // with CheckDlgButton, which sends no BN_CLICKED, so opening the page leaves the stored
        // port alone.
        SetDlgItemInt(page, kPort, IsDlgButtonChecked(page, kSsl) == BST_CHECKED ? kSslPort : kPlainPort, FALSE);
    }
    return 0;
}
