// The "Connection" page: the login server and port, server rotation,
// keep-alive, list loading and the privacy auto-switch.
#include "VupAccount.h"
#include "VupOptionsPages.h"
#include "VupPageExchange.h"
#include "VupPageControls.h"
#include "VupPageIds.h"
#include "VupServers.h"

namespace {

using namespace VupPageControls;

constexpr int kMaxHost = 255;
constexpr int kMaxPortText = 15;

// With "Move servers" on the built-in list is used, not the host and port.
void FollowMoveServers(HWND page)
{
    Enable(page, {IDC_VUP_HOST, IDC_VUP_PORT}, !IsChecked(page, IDC_VUP_MOVE_SERVERS));
}

// Loads the page from the account's settings; Store is its counterpart and must cover the same
// controls.
void Fill(HWND page, VupAccount& account)
{
    SetLabel(page, IDC_VUP_HOST_LABEL, 54, "Host");
    SetLabel(page, IDC_VUP_PORT_LABEL, 55, "Port");
    SetLabel(page, IDC_VUP_MOVE_SERVERS_LABEL, 56, "Move servers");
    SetLabel(page, IDC_VUP_KEEP_ALIVE_LABEL, 57, "Keep connection alive");
    SetLabel(page, IDC_VUP_LOAD_LIST_LABEL, 58, "Automatically update contact list");
    SetLabel(page, IDC_VUP_AUTO_PRIVACY_LABEL, 59, "Auto-switch privacy status");
    HWND hosts = GetDlgItem(page, IDC_VUP_HOST);
    // The list is emptied first so that loading the page again does not double the servers. This
    // also clears the edit part of the combo box, so the host text has to be set afterwards.
    SendMessageW(hosts, CB_RESETCONTENT, 0, 0);
    CJuxArray<CJuxString> servers(VupServers::Count);
    VupServers::Fill(servers);
    for (int i = 0; i < servers.Count(); ++i)
        SendMessageW(hosts, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(servers[i])));
    CVupAccountSettings& settings = account.Settings();
    SetText(page, IDC_VUP_HOST, settings.GetServerName());
    SetDlgItemInt(page, IDC_VUP_PORT, settings.GetServerPort(), FALSE);
    Check(page, IDC_VUP_MOVE_SERVERS, settings.GetMoveServers() != 0);
    Check(page, IDC_VUP_KEEP_ALIVE, settings.GetKeepAlive() != 0);
    Check(page, IDC_VUP_LOAD_LIST, settings.GetLoadContactList() != 0);
    Check(page, IDC_VUP_AUTO_PRIVACY, settings.GetAutoSwitchPrivacy() != 0);
    // Has to come after the "Move servers" box is set, because it reads the box and not the
    // setting.
    FollowMoveServers(page);
}

// The login server as the page holds it.
struct Server {
    // Validate fills both members and Store writes them, so the values stored are the ones that
    // were checked.
    CJuxString host;
    int port = 0;
};

// Checks the host before the port and stops at the first refusal, naming the control at fault. A
// default result lets the exchange go on.
DlgPageResult Validate(HWND page, Server& server)
{
    server.host = Text(page, IDC_VUP_HOST, kMaxHost);
    if (server.host.GetLength() == 0)
        return Refused(u"Not valid host name", IDC_VUP_HOST);
    // A port that does not fit 16 bits is refused, not cut.
    server.port = VupOptionsPages::ParsePort(Text(page, IDC_VUP_PORT, kMaxPortText));
    // Zero doubles as the mark of an unusable port, so port 0 itself can never be accepted.
    if (server.port == 0)
        return Refused(u"Not valid host port", IDC_VUP_PORT);
    return DlgPageResult{};
}

// Does no checks of its own. The cast to WORD loses nothing only because Validate has run and
// refused ports that do not fit.
void Store(HWND page, VupAccount& account, const Server& server)
{
    CVupAccountSettings& settings = account.Settings();
    settings.SetServerName(server.host);
    settings.SetServerPort(static_cast<WORD>(server.port));
    settings.SetMoveServers(IsChecked(page, IDC_VUP_MOVE_SERVERS) ? 1 : 0);
    settings.SetKeepAlive(IsChecked(page, IDC_VUP_KEEP_ALIVE) ? 1 : 0);
    settings.SetLoadContactList(IsChecked(page, IDC_VUP_LOAD_LIST) ? 1 : 0);
    settings.SetAutoSwitchPrivacy(IsChecked(page, IDC_VUP_AUTO_PRIVACY) ? 1 : 0);
}

}  // namespace

// The three steps are handed over as functions; Server is the type that carries the checked values
// from Validate to Store.
DlgPageResult ConnectionPageExchange(HWND page, int direction, int accountNo)
{
    return VupPageExchange::WithAccount<Server>(page, direction, accountNo, Fill, Validate, Store);
}

// Only a click on "Move servers" matters, and it changes just which fields are enabled. The
// setting itself is not written until Store runs.
int ConnectionPageCommand(HWND page, int id, int code, LPARAM)
{
    if (id == IDC_VUP_MOVE_SERVERS && code == BN_CLICKED)
        FollowMoveServers(page);
    return 0;
}
