// The "Connection" page: the login server and port, server rotation,
// keep-alive, list loading and the privacy auto-switch.
#include "CVupPlugin.h"
#include "VupAccount.h"
#include "VupOptionsPages.h"
#include "VupPageControls.h"
#include "VupPageIds.h"
#include "VupServers.h"

namespace {

using namespace VupPageControls;

constexpr int kMaxHost = 255;
constexpr int kMaxPortText = 15;

DlgPageResult Failed(const char16_t* message, int control)
{
    DlgPageResult result;
    result.failed = true;
    result.message = CJuxString(message);
    result.focusControl = control;
    return result;
}

// With "Move servers" on the built-in list is used, not the host and port.
void FollowMoveServers(HWND page)
{
    Enable(page, {IDC_VUP_HOST, IDC_VUP_PORT}, !IsChecked(page, IDC_VUP_MOVE_SERVERS));
}

void Fill(HWND page, VupAccount& account)
{
    SetLabel(page, IDC_VUP_HOST_LABEL, 54, "Host");
    SetLabel(page, IDC_VUP_PORT_LABEL, 55, "Port");
    SetLabel(page, IDC_VUP_MOVE_SERVERS_LABEL, 56, "Move servers");
    SetLabel(page, IDC_VUP_KEEP_ALIVE_LABEL, 57, "Keep connection alive");
    SetLabel(page, IDC_VUP_LOAD_LIST_LABEL, 58, "Automatically update contact list");
    SetLabel(page, IDC_VUP_AUTO_PRIVACY_LABEL, 59, "Auto-switch privacy status");
    HWND hosts = GetDlgItem(page, IDC_VUP_HOST);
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
    FollowMoveServers(page);
}

DlgPageResult Validate(HWND page, CJuxString& host, int& port)
{
    host = Text(page, IDC_VUP_HOST, kMaxHost);
    if (host.GetLength() == 0)
        return Failed(u"Not valid host name", IDC_VUP_HOST);
    // A port that does not fit 16 bits is refused, not cut.
    port = VupOptionsPages::ParsePort(Text(page, IDC_VUP_PORT, kMaxPortText));
    if (port == 0)
        return Failed(u"Not valid host port", IDC_VUP_PORT);
    return DlgPageResult{};
}

void Store(HWND page, VupAccount& account, const CJuxString& host, int port)
{
    CVupAccountSettings& settings = account.Settings();
    settings.SetServerName(host);
    settings.SetServerPort(static_cast<WORD>(port));
    settings.SetMoveServers(IsChecked(page, IDC_VUP_MOVE_SERVERS) ? 1 : 0);
    settings.SetKeepAlive(IsChecked(page, IDC_VUP_KEEP_ALIVE) ? 1 : 0);
    settings.SetLoadContactList(IsChecked(page, IDC_VUP_LOAD_LIST) ? 1 : 0);
    settings.SetAutoSwitchPrivacy(IsChecked(page, IDC_VUP_AUTO_PRIVACY) ? 1 : 0);
}

}  // namespace

DlgPageResult ConnectionPageExchange(HWND page, int direction, int accountNo)
{
    VupAccount* account = CVupPlugin::Instance().FindAccount(accountNo);
    if (!account)
        return DlgPageResult{};
    if (direction == kDlgPageLoad) {
        Fill(page, *account);
        return DlgPageResult{};
    }
    CJuxString host;
    int port = 0;
    DlgPageResult result = Validate(page, host, port);
    if (!result.failed && direction == kDlgPageStore)
        Store(page, *account, host, port);
    return result;
}

int ConnectionPageCommand(HWND page, int id, int code, LPARAM)
{
    if (id == IDC_VUP_MOVE_SERVERS && code == BN_CLICKED)
        FollowMoveServers(page);
    return 0;
}
