// The program: start-up in a fixed order, the message loop, and tear-down in
// the reverse order with the settings store last. One object per run; the
// other modules reach the services through Instance().
#pragma once

#include <functional>
#include <memory>

#include <windows.h>

#include "CContactList.h"
#include "CJuxString.h"
#include "CMainWindow.h"
#include "CNetworkManager.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "CSoundsManager.h"
#include "CStatusToolbar.h"
#include "CTrayIcon.h"

namespace Services {
class CServicesManager;
}
class CAppearanceManager;
class CNotificationsManager;
class CContactListCtrl;
class CClAlerts;
class CClDialogs;
class CUpdateCheck;
class CGuiEventsClient;
class CWarningRelay;
class CMessageWindow;

struct ProgramOptions {
    // The program folder with a trailing '/': settings file, Protos, Langs,
    // Skins, Sounds. Empty: the executable's folder.
    CJuxString programDir;
    // Told each step of start-up and tear-down ("Settings created", ...).
    std::function<void(const char* step)> log;
    // Keeps a second copy of the same program folder out (across processes).
    bool singleInstance = true;
    // Opens a popup menu and returns the chosen command (0: none); empty
    // runs TrackPopupMenuEx. Tests look at the menus through it.
    std::function<UINT(HMENU menu, UINT flags, int x, int y, HWND owner)> trackPopup;
    // With no account, the preferences open at their Accounts page as soon
    // as the message loop runs, after the first frame is on the screen.
    bool preferencesWithoutAccount = true;
};

class CProgram {
public:
    CProgram(Services::CServicesManager& services, ProgramOptions options);
    // Tears down whatever is still up.
    ~CProgram();
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    static CProgram* Instance();

    // False when another copy runs (it was brought to the front) or the main
    // window could not be made; nothing is left running then.
    bool InitInstance(HINSTANCE instance, int show);
    // InitInstance found another copy of this program folder running and
    // brought it to the front.
    bool HandedOver() const { return m_handedOver; }
    // The message loop with the accelerator table; the quit message's wParam.
    int Run();
    // Tear-down in order (on WM_CLOSE); the settings file is written last.
    void Teardown();

    Services::CServicesManager& Services() { return m_services; }
    const ProgramOptions& Options() const { return m_options; }
    HINSTANCE ModuleInstance() const { return m_instance; }
    CSettingsManager* Settings() { return m_settings.get(); }
    CAppearanceManager* Appearance() { return m_appearance.get(); }
    CSoundsManager* Sounds() { return m_sounds.get(); }
    CNotificationsManager* Notifications() { return m_notifications.get(); }
    CContactListCtrl* ContactListCtrl() { return m_contactListCtrl.get(); }
    CNetworkManager* Network() { return m_network.get(); }
    CContactList* ContactList() { return m_contactList.get(); }
    CProtocolsManager* Protocols() { return m_protocols.get(); }
    CUpdateCheck* UpdateCheck() { return m_updateCheck.get(); }
    HWND MainWindow() const { return m_mainWindow.Handle(); }
    HWND MessageWindowHandle() const;
    CMessageWindow* MessageWindow() { return m_messageWindow.get(); }
    CMainWindow& Window() { return m_mainWindow; }
    CStatusToolbar& StatusToolbar() { return m_toolbar; }
    CTrayIcon& TrayIcon() { return m_tray; }
    int GuiQueue() const { return m_guiQueue; }
    int LanguageChangedEvent() const { return m_langChangedEvent; }

    void Log(const char* step);
    UINT TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner);

private:
    bool ClaimInstance();
    void ReleaseInstance();
    void CreateServices();
    void CreateMessageWindow();
    void ConnectPreferences();

    Services::CServicesManager& m_services;
    ProgramOptions m_options;
    HINSTANCE m_instance = nullptr;
    bool m_holdsInstance = false;
    bool m_handedOver = false;
    std::unique_ptr<CSettingsManager> m_settings;
    std::unique_ptr<CAppearanceManager> m_appearance;
    std::unique_ptr<CSoundsManager> m_sounds;
    std::unique_ptr<CNotificationsManager> m_notifications;
    std::shared_ptr<CWarningRelay> m_warnings;
    std::unique_ptr<CClAlerts> m_clAlerts;
    std::unique_ptr<CClDialogs> m_clDialogs;
    std::unique_ptr<CContactListCtrl> m_contactListCtrl;
    std::unique_ptr<CNetworkManager> m_network;
    std::unique_ptr<CContactList> m_contactList;
    std::unique_ptr<CProtocolsManager> m_protocols;
    std::unique_ptr<CUpdateCheck> m_updateCheck;
    std::unique_ptr<CGuiEventsClient> m_guiClient;
    std::unique_ptr<CMessageWindow> m_messageWindow;
    CMainWindow m_mainWindow;
    CStatusToolbar m_toolbar;
    CTrayIcon m_tray;
    int m_guiQueue = 0;
    int m_langChangedEvent = 0;
    int m_loadedSubscription = 0;
};
