// The "Expert" page: the connection host and port, stream compression, and
// whether the password may go in clear (PLAIN) over a connection without SSL.
#include <iterator>

#include "OptionsPages.h"

namespace {

constexpr int kManual = 1006;
constexpr int kServer = 1020;
constexpr int kPort = 1021;
constexpr int kCompression = 1007;
constexpr int kAllowPlain = 1010;
constexpr int kMaxText = 255;

// These two follow the manual box as well as the connection state, so they appear in kLocked too
// and Load sets them twice.
constexpr int kHost[] = {kServer, kPort};
constexpr int kLocked[] = {kManual, kServer, kPort, kCompression, kAllowPlain};

// Fills the labels and controls from the settings, then decides what may be edited. Nothing is
// written back here.
void Load(HWND page, const JabberAccount& account)
{
    using JabberPages::SetLabel;
    SetLabel(page, 1008, 23, u"Manually specify connection host");
    SetLabel(page, 1004, 24, u"Server");
    SetLabel(page, 1005, 25, u"Port");
    SetLabel(page, 1009, 26, u"Enable stream compression");
    SetLabel(page, 1011, 80, u"Allow PLAIN login without SSL");
    const JabberSettings& settings = account.Settings();
    bool manual = settings.GetManual();
    CheckDlgButton(page, kManual, manual ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(page, kServer, settings.GetManualServer());
    SetDlgItemInt(page, kPort, static_cast<UINT>(settings.GetManualPort()), FALSE);
    CheckDlgButton(page, kCompression, settings.GetCompression() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, kAllowPlain, settings.GetAllowPlain() ? BST_CHECKED : BST_UNCHECKED);
    // State 0 is the only one in which the connection settings can be edited; in any other state
    // all five controls are greyed.
    bool offline = account.ConnectionState() == 0;
    JabberPages::EnableItems(page, kLocked, static_cast<int>(std::size(kLocked)), offline);
    // Must come after the call for kLocked, which contains the same two controls. Offline with the
    // manual box clear, the first call enables 1020 and 1021 and this one greys them again; in the
    // other order they would stay editable.
    JabberPages::EnableItems(page, kHost, static_cast<int>(std::size(kHost)), offline && manual);
}

void Store(HWND page, const JabberAccount& account)
{
    const JabberSettings& settings = account.Settings();
    bool manual = IsDlgButtonChecked(page, kManual) == BST_CHECKED;
    settings.SetManual(manual);
    if (manual) {
        settings.SetManualServer(JabberPages::ItemText(page, kServer, kMaxText));
        int port = 0;
        // An empty field, a non-digit or a number above 65535, such as 70000, leaves the port
        // stored before, while the host typed beside it is still saved.
        if (JabberPages::ItemNumber(page, kPort, &port))
            settings.SetManualPort(port);
    } else {
        // The connection goes to the account's own server.
        settings.SetManualServer(settings.GetServer());
        settings.SetManualPort(settings.GetPort());
    }
    settings.SetCompression(IsDlgButtonChecked(page, kCompression) == BST_CHECKED);
    settings.SetAllowPlain(IsDlgButtonChecked(page, kAllowPlain) == BST_CHECKED);
}

}  // namespace

DlgPageResult ExpertPageProc(HWND page, int direction, int accountNumber)
{
    return JabberPages::ExchangeWithAccount(page, direction, accountNumber, Load, Store);
}

// Keeps the host and port fields in step with the manual box between Load and Store. It gets no
// account, so it goes by the box alone, which Load greys unless the account is offline.
int ExpertPageCommand(HWND page, int id, int code, LPARAM)
{
    if (id == kManual && code == BN_CLICKED) {
        bool manual = IsDlgButtonChecked(page, kManual) == BST_CHECKED;
        JabberPages::EnableItems(page, kHost, static_cast<int>(std::size(kHost)), manual);
    }
    return 0;
}
