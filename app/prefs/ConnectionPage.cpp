// Connection: the network service's proxy settings for every connection.
#include "CNetworkManager.h"
#include "ConnectionSettings.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

constexpr int kType = 1008;
constexpr int kHost = 1009;
constexpr int kPort = 1010;
constexpr int kAuthentication = 1011;
constexpr int kLogin = 1012;
constexpr int kPassword = 1013;
// Limit passed to ItemText for the host, the user name and the password; the port is read as a
// number instead.
constexpr int kMaxText = 255;

void EnableRules(HWND page)
{
    // Index 0 is "NONE" and CB_GETCURSEL gives -1 when nothing is selected, so one test for above
    // 0 rules out both.
    bool proxy = SendDlgItemMessageW(page, kType, CB_GETCURSEL, 0, 0) > 0;
    EnableItems(page, {kHost, kPort, kAuthentication, 1095}, proxy);
    // User name and password need a proxy and the authentication box. Ticking the box and then
    // choosing "NONE" greys them but leaves the tick in place.
    EnableItems(page, {kLogin, kPassword}, proxy && IsChecked(page, kAuthentication));
}

// Compares just the six proxy fields this page edits. A field added to the page has to be added
// here too, or a change to it alone would not be stored.
bool Same(const ConnectionSettings& a, const ConnectionSettings& b)
{
    return a.proxyType == b.proxyType && a.proxyHost == b.proxyHost && a.proxyPort == b.proxyPort &&
           a.proxyAuthentication == b.proxyAuthentication && a.proxyLogin == b.proxyLogin &&
           a.proxyPassword == b.proxyPassword;
}

}  // namespace

DlgPageResult ConnectionExchange(HWND page, int direction, int)
{
    CNetworkManager* network = GetPreferencesServices().network;
    if (direction == kDlgPageLoad) {
        SetLabels(page, {{1078, 98, u"Proxy type"},
                         {1079, 99, u"Server"},
                         {1080, 100, u"Port"},
                         {1095, 101, u"Authentication (if needed)"},
                         {1081, 102, u"User name"},
                         {1082, 103, u"User password"}});
        HWND type = GetDlgItem(page, kType);
        // The list is emptied first because a page can be loaded again, for instance after a
        // language change, and the names would otherwise appear twice.
        SendMessageW(type, CB_RESETCONTENT, 0, 0);
        // The position in this list is the stored proxyType: 0 for "NONE" up to 3 for "SOCKS 5".
        // The order is therefore part of the saved setting.
        for (const char16_t* name : {u"NONE", u"HTTP(S)", u"SOCKS 4", u"SOCKS 5"})
            SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SetFocus(type);
        ConnectionSettings settings = network ? network->GetDefaultSettings() : ConnectionSettings{};
        // A stored type outside 0 to 3 is shown as "NONE"; a 7, for example, selects index 0.
        int index = settings.proxyType >= 0 && settings.proxyType <= 3 ? settings.proxyType : 0;
        SendMessageW(type, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SetItemText(page, kHost, settings.proxyHost);
        SetDlgItemInt(page, kPort, static_cast<UINT>(settings.proxyPort), FALSE);
        SetChecked(page, kAuthentication, settings.proxyAuthentication != 0);
        SetItemText(page, kLogin, settings.proxyLogin);
        SetItemText(page, kPassword, settings.proxyPassword);
        // Setting the selection and the check box from code sends no CBN_SELENDOK or BN_CLICKED,
        // so the greying has to be worked out here, after both are filled.
        EnableRules(page);
    } else if (direction == kDlgPageStore && network) {
        int type = static_cast<int>(SendDlgItemMessageW(page, kType, CB_GETCURSEL, 0, 0));
        // With no type selected nothing on the page is stored, since -1 is not a valid proxyType.
        if (type < 0)
            return Success();
        ConnectionSettings old = network->GetDefaultSettings();
        // Starting from the current settings keeps whatever fields the page does not show.
        ConnectionSettings settings = old;
        settings.proxyType = type;
        settings.proxyHost = ItemText(page, kHost, kMaxText);
        settings.proxyPort = ItemNumber(page, kPort);
        settings.proxyAuthentication = IsChecked(page, kAuthentication) ? 1 : 0;
        settings.proxyLogin = ItemText(page, kLogin, kMaxText);
        settings.proxyPassword = ItemText(page, kPassword, kMaxText);
        // The new settings are handed to the network service before SaveProxySettings is called;
        // an unchanged page does neither.
        if (!Same(old, settings)) {
            network->SetDefaultSettings(settings);
            network->SaveProxySettings();
        }
    }
    return Success();
}

int ConnectionCommand(HWND page, int id, int code, LPARAM)
{
    if ((id == kType && code == CBN_SELENDOK) || (id == kAuthentication && code == BN_CLICKED))
        EnableRules(page);
    return 0;
}

}  // namespace prefs
