/*
 * Brings the application up, runs its message loop and takes it down again. InitInstance turns a
 * second copy away, makes the settings store, main window and toolbar, then has CreateServices,
 * CreateMessageWindow and ConnectPreferences build the modules and join them with callbacks and
 * raw pointers. The smart-pointer members own the modules, so what is handed out is borrowed, and
 * the order in Teardown decides how long it stays valid. Warnings travel through a shared relay
 * that its users keep alive. Teardown may run on window close and again from the destructor, so
 * its steps check or clear the state they end.
 */
#include "CProgram.h"

#include <commctrl.h>

#include <thread>

#include "AppDir.h"
#include "CAnimationManager.h"
#include "CAppearanceManager.h"
#include "CClAlerts.h"
#include "CClDialogs.h"
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CGuiEventsClient.h"
#include "CMessageWindow.h"
#include "CNetworkManager.h"
#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CSoundsManager.h"
#include "CUpdateCheck.h"
#include "CWarningRelay.h"
#include "CommonDialogs.h"
#include "HIDPI.h"
#include "MsgPopupMenu.h"
#include "CMsgSettingsSheet.h"
#include "CommonDialogs.h"
#include "PreferencesServices.h"
#include "SearchDialog.h"
#include "ProgramIds.h"
#include "ServiceGuids.h"
#include "jux/Screen.h"
#include "jux/SingleInstance.h"

namespace {

CProgram* g_program = nullptr;

// Has to run before the toolbar is created, because CStatusToolbar computes its picture size from
// these two globals.
void InitDpi()
{
    HDC screen = GetDC(nullptr);
    g_HIDPI_LogPixelsX = GetDeviceCaps(screen, LOGPIXELSX);
    g_HIDPI_LogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
}

// The limit of 100 includes the terminator, so a longer resource is cut to 99 characters. A
// missing id leaves the zeroed buffer alone and gives an empty string.
CJuxString LoadText(HINSTANCE instance, UINT id)
{
    WCHAR text[101] = {};
    LoadStringW(instance, id, text, 100);
    return CJuxString(text);
}

// Destroys a queue whose handler may be sending to this thread's windows
// (the status bar's): those messages are answered while the queue stops, so
// neither waits for the other.
void DestroyQueueAnsweringSends(Services::CServicesManager& services, int queue)
{
    // The event is manual-reset and stays signalled once set, so the wait below sees it even if
    // the queue stops before the wait begins. Without an event the queue is destroyed directly on
    // this thread.
    HANDLE stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stopped) {
        services.DestroyQueue(queue);
        return;
    }
    // The services are captured by reference, which holds because the thread is joined before this
    // function returns.
    std::thread stopper([&services, queue, stopped] {
        services.DestroyQueue(queue);
        SetEvent(stopped);
    });
    // With one handle, WAIT_OBJECT_0 + 1 means that a sent message is waiting and WAIT_OBJECT_0
    // that the queue has stopped. Only the first result keeps the loop going.
    while (MsgWaitForMultipleObjects(1, &stopped, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG none;
        // A filter no posted message matches: only the sent ones are served.
        PeekMessageW(&none, nullptr, WM_USER - 1, WM_USER - 1, PM_NOREMOVE);
    }
    stopper.join();
    CloseHandle(stopped);
}

}  // namespace

CProgram::CProgram(Services::CServicesManager& services, ProgramOptions options)
    : m_services(services), m_options(std::move(options))
{
    if (m_options.programDir.GetLength() == 0)
        m_options.programDir = GetAppDir();
    g_program = this;
}

CProgram::~CProgram()
{
    // When WM_CLOSE's tear-down has not run, it runs now, before the window goes.
    Teardown();
    if (HWND main = m_mainWindow.Handle())
        DestroyWindow(main);
    // The claim on the folder is given up only after Teardown has let go of the settings store, so
    // a new copy cannot claim the folder while this one still uses the file.
    ReleaseInstance();
    if (g_program == this)
        g_program = nullptr;
}

CProgram* CProgram::Instance() { return g_program; }

void CProgram::Log(const char* step)
{
    // The callback gets the raw bytes; the debugger output is converted from UTF-8, which is code
    // page 65001.
    if (m_options.log)
        m_options.log(step);
    OutputDebugStringW(CJuxString(step, 65001) + CJuxString(u"\n"));
}

// The result is a command id only when the flags contain TPM_RETURNCMD; without it
// TrackPopupMenuEx returns just success or failure.
UINT CProgram::TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    if (m_options.trackPopup)
        return m_options.trackPopup(menu, flags, x, y, owner);
    return static_cast<UINT>(TrackPopupMenuEx(menu, flags, x, y, owner, nullptr));
}

bool CProgram::ClaimInstance()
{
    // With the check switched off, m_holdsInstance stays false, so ReleaseInstance will not
    // release a claim that was never made.
    if (!m_options.singleInstance)
        return true;
    // One copy per program folder: it owns the settings file there.
    CJuxString name = m_options.programDir + CJuxString(u"|Jux");
    std::u16string key(name.GetUnits() ? name.GetUnits() : u"", static_cast<size_t>(name.GetLength()));
    // The callback only posts, so the window is raised by the thread that owns it. A request that
    // comes before the main window exists is dropped.
    m_holdsInstance = jux::ClaimSingleInstance(key, [this] {
        if (HWND main = m_mainWindow.Handle())
            PostMessageW(main, WM_RAISE_MAIN_WINDOW, 0, 0);
    });
    return m_holdsInstance;
}

void CProgram::ReleaseInstance()
{
    // Failed starts and the destructor both come here; the flag makes sure one claim is released
    // once.
    if (m_holdsInstance) {
        jux::ReleaseSingleInstance();
        m_holdsInstance = false;
    }
}

bool CProgram::InitInstance(HINSTANCE instance, int show)
{
    InitDpi();
    m_instance = instance;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_DATE_CLASSES;
    if (!InitCommonControlsEx(&controls))
        return false;

    CJuxString title = LoadText(instance, IDS_APP_TITLE);
    CJuxString className = LoadText(instance, IDS_WINDOW_CLASS);
    if (HWND running = FindWindowW(className, title)) {
        // Setting the low bit of the handle is an idiom of the classic Win32 application template:
        // it asks for the foremost window owned by the main window, such as an open dialog.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(running) | 1));
        m_handedOver = true;
        Log("Running copy brought to the front");
        return false;
    }
    // A refused claim counts as a running copy. m_handedOver lets the caller tell this false
    // result from a start that failed.
    if (!ClaimInstance()) {
        m_handedOver = true;
        Log("Running copy brought to the front");
        return false;
    }
    WNDCLASSW registered{};
    // Registration also fails when the class already exists in this process, for example on a
    // second start within one run. GetClassInfoW recognises that case and start-up goes on.
    if (!CMainWindow::RegisterMainWindowClass(instance, className) &&
        !GetClassInfoW(instance, className, &registered)) {
        ReleaseInstance();
        return false;
    }
    HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));

    // The file name is appended as it is, so programDir has to end with a separator.
    m_settings = std::make_unique<CSettingsManager>(m_services, m_options.programDir + CJuxString(u"settings.jux"));
    Log("Settings created");

    HWND main = m_mainWindow.Create(instance, className, title);
    // The settings store already exists here, so Teardown has to undo it before the claim is
    // released. The wait cursor is put back on this path too.
    if (!main) {
        SetCursor(previousCursor);
        Teardown();
        ReleaseInstance();
        return false;
    }
    if (HWND bar = m_mainWindow.MenuBar()) {
        RECT window{};
        RECT barRect{};
        GetWindowRect(main, &window);
        GetWindowRect(bar, &barRect);
        // Takes the menu bar's height off the window: a 600 pixel high window with a 24 pixel bar
        // becomes 576 high. Nothing is repainted, as the window is first shown further down.
        MoveWindow(main, window.left, window.top, window.right - window.left,
                   window.bottom - window.top - (barRect.bottom - barRect.top), FALSE);
    }
    Log("Main window created");
    m_toolbar.Create(main);
    m_tray.SetOwner(main);
    // Creating a child does not resize its parent, so WM_SIZE is sent by hand to run the main
    // window's size handling with the toolbar in place. CreateServices does the same after making
    // the contact-list control.
    SendMessageW(main, WM_SIZE, 0, 0);
    Log("Status toolbar created");

    CreateServices();

    // CreateServices subscribes the GUI queue to this event, so sending it any earlier would miss
    // that subscriber.
    m_services.SendLoaded();
    Log("Loaded sent");

    ShowWindow(main, show);
    m_mainWindow.BuildMainMenu(m_mainWindow.MenuBar());
    CreateMessageWindow();
    // Follows CreateMessageWindow because it copies the pointer to that window's settings; the
    // other way round the preferences would get null.
    ConnectPreferences();
    SetCursor(previousCursor);
    if (HWND bar = m_mainWindow.MenuBar())
        SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    if (m_contactListCtrl && m_contactListCtrl->GetHwnd())
        SetFocus(m_contactListCtrl->GetHwnd());
    // The first frame is painted and on the screen before anything else:
    // the preferences of a first start open over it.
    InvalidateRect(main, nullptr, TRUE);
    UpdateWindow(main);
    if (HWND bar = m_mainWindow.MenuBar())
        UpdateWindow(bar);
    jux::ShowPaintedScreen();
    if (m_options.preferencesWithoutAccount && m_protocols && m_protocols->GetAccountCount() == 0)
        PostMessageW(main, WM_SHOW_PREFERENCES, kAccountsPreferencesPage, 0);
    Log("Started");
    return true;
}

// The order follows the pointers passed along: the alerts need the sounds and notifications, and
// the control needs the alerts, dialogs, images and settings. The contact list and protocols
// manager come later and are handed to the control at the end.
void CProgram::CreateServices()
{
    ProtocolsManagerHooks hooks;
    AppearanceManagerHooks appearanceHooks;
    // Warnings wait in the relay until the notifications manager is made.
    m_warnings = std::make_shared<CWarningRelay>();
    // The callbacks below copy this shared pointer instead of capturing the program, so a late
    // report still finds a live relay after Teardown has detached it.
    std::shared_ptr<CWarningRelay> warnings = m_warnings;
    appearanceHooks.notifyWarning = [warnings](const CJuxString& text) { warnings->Warn(text); };
    // No smiley window may paint from a set that is being replaced.
    appearanceHooks.stopAnimations = [] {
        if (CAnimationManager* animations = CAnimationManager::Instance())
            animations->StopAll();
    };
    m_appearance = std::make_unique<CAppearanceManager>(&m_services, &m_options.programDir, appearanceHooks);
    Log("Appearance manager created");
    // In the language the appearance manager has just loaded.
    if (m_settings->LoadedDamagedFile()) {
        CAppearanceManager* appearance = m_appearance.get();
        warnings->Warn(m_settings->DamageNotice(
            [appearance](int id, const char16_t* english) { return appearance->Text(id, english); }));
    }
    m_sounds = std::make_unique<CSoundsManager>(&m_services, &m_options.programDir);
    Log("Sounds service created");
    NotificationHooks notificationHooks;
    // Climbs the owner chain from the foreground window, so an owned dialog counts as the program
    // being active. For a dialog owned by the main window, depth 0 compares the dialog and depth 1
    // finds the main window. The limit of 16 bounds the climb, and no main window means inactive.
    notificationHooks.programActive = [this] {
        HWND main = m_mainWindow.Handle();
        HWND front = GetForegroundWindow();
        for (int depth = 0; main && front && depth < 16; ++depth) {
            if (front == main)
                return true;
            front = GetWindow(front, GW_OWNER);
        }
        return false;
    };
    m_notifications = std::make_unique<CNotificationsManager>(&m_services, notificationHooks,
                                                              NotificationTimings{}, &m_options.programDir);
    // The control is looked up on each call because Teardown destroys it while the notifications
    // manager still exists; a captured pointer would dangle in between.
    m_notifications->openCallback = [](int eventId, int open) {
        if (CContactListCtrl* control = CContactListCtrl::Instance())
            control->OnNotificationAction(eventId, open != 0);
    };
    m_warnings->Attach(m_notifications.get());
    Log("Notifications manager created");

    m_clAlerts = std::make_unique<CClAlerts>(m_sounds.get(), m_notifications.get());
    ContactListCtrlServices controlServices;
    controlServices.services = &m_services;
    controlServices.settings = m_settings.get();
    controlServices.images = m_appearance.get();
    controlServices.alerts = m_clAlerts.get();
    m_clDialogs = std::make_unique<CClDialogs>();
    controlServices.dialogs = m_clDialogs.get();
    m_contactListCtrl = std::make_unique<CContactListCtrl>(controlServices);
    RECT client{};
    GetClientRect(m_mainWindow.Handle(), &client);
    if (m_contactListCtrl->Create(WS_VISIBLE | WS_TABSTOP, client, m_mainWindow.Handle()))
        SetFocus(m_contactListCtrl->GetHwnd());
    SendMessageW(m_mainWindow.Handle(), WM_SIZE, 0, 0);
    Log("Contact-list control created");

    m_guiClient = std::make_unique<CGuiEventsClient>();
    // The queue delivers to m_guiClient without owning it, so Teardown destroys the queue early
    // and the client only near its end.
    m_guiQueue = m_services.CreateQueue(m_guiClient.get(), CJuxString(u"GUI"));
    m_langChangedEvent = m_services.RegisterEvent(GuiGuid, CJuxString(u"Lan changed"));
    m_appearance->SetLanguageChangedEvent(m_langChangedEvent);
    m_loadedSubscription = m_services.Subscribe(CoreGuid, CJuxString(u"Loaded"), m_guiQueue);
    Log("GUI queue created");

    m_network = std::make_unique<CNetworkManager>(m_services);
    m_network->SetWarningHandler([warnings](const CJuxString& text) { warnings->Warn(text); });
    CAppearanceManager* looks = m_appearance.get();
    // Captures the appearance manager as a plain pointer. That holds because Teardown resets the
    // network manager, and the protocols manager with its similar hooks, before the appearance
    // manager.
    m_network->SetTextSource([looks](int id, CJuxString& text) { return looks->GetString(id, text); });
    // The protocols manager is made after the network manager and destroyed before it, so it is
    // looked up for each name. While there is none the name is empty.
    m_network->SetOwnerNames([](int ownerQueue) {
        CProtocolsManager* protocols = CProtocolsManager::Instance();
        return protocols ? protocols->GetAccountNameOfQueue(ownerQueue) : CJuxString();
    });
    m_updateCheck = std::make_unique<CUpdateCheck>(m_services, [warnings](int build) { warnings->NewVersion(build); });
    Log("Network service created");
    m_contactList = std::make_unique<CContactList>(&m_services);
    Log("Contact list created");
    CAppearanceManager* appearance = m_appearance.get();
    hooks.getString = [appearance](int id, CJuxString& text) { return appearance->GetString(id, text); };
    hooks.getLanguage = [appearance] { return appearance->GetLanguage(); };
    hooks.notifyWarning = [warnings](const CJuxString& text) { warnings->Warn(text); };
    m_protocols = std::make_unique<CProtocolsManager>(&m_services, hooks, &m_options.programDir);
    Log("Protocols manager created");
    // Changes reach the file soon, so a crash or a kill loses little.
    m_settings->SaveSoon(1000, [warnings, appearance] {
        warnings->Warn(appearance->Text(243, u"The settings could not be saved (is the disk full?). "
                                             u"Recent changes will be lost when the program ends."));
    });
    m_contactList->SaveSoon(500);
    m_contactListCtrl->SetListServices(m_contactList.get(), m_protocols.get());
}

HWND CProgram::MessageWindowHandle() const
{
    return m_messageWindow ? m_messageWindow->GetHwnd() : nullptr;
}

// The contact list, protocols and sounds are passed as getters that read the members at each call,
// so a module that has been reset reads as null. The settings go in as a plain pointer because
// their store outlives the message window.
void CProgram::CreateMessageWindow()
{
    MessageWindowServices services;
    services.services = &m_services;
    services.programDir = m_options.programDir;
    services.settings = m_settings.get();
    services.contactList = [this] { return m_contactList.get(); };
    services.protocols = [this] { return m_protocols.get(); };
    services.sounds = [this] { return m_sounds.get(); };
    // Teardown destroys the contact-list control before the message window, so these three
    // callbacks must cope without it: no status is shown, the pending image is -1 and marking as
    // read does nothing.
    services.shownStatus = [this](int contact, ContactStatus& status) {
        return m_contactListCtrl && m_contactListCtrl->GetShownStatus(contact, status);
    };
    services.pendingImage = [this](int contact) {
        return m_contactListCtrl ? m_contactListCtrl->GetPendingImage(contact) : -1;
    };
    services.markRead = [this](int contact) {
        if (m_contactListCtrl)
            m_contactListCtrl->MarkRead(contact);
    };
    services.showSettings = [](HWND parent, CMsgWindowSettings* settings) { ShowMsgSettings(parent, settings); };
    std::shared_ptr<CWarningRelay> warnings = m_warnings;
    services.warn = [warnings](const CJuxString& text) {
        if (warnings)
            warnings->Warn(text);
    };
    // The trackers send the menus of other modules through TrackPopup, so an override in the
    // options applies to them as well.
    SetMsgPopupTracker([this](HMENU menu, UINT flags, int x, int y, HWND owner) {
        return TrackPopup(menu, flags, x, y, owner);
    });
    SetSearchMenuTracker([this](HMENU menu, UINT flags, int x, int y, HWND owner) {
        return TrackPopup(menu, flags, x, y, owner);
    });
    // The message window does not exist yet when this is set and may fail to be created, so the
    // pointer is tested when a chat is opened.
    SetSearchChatOpener([this](int contact) {
        if (m_messageWindow)
            m_messageWindow->OpenChat(contact, 0);
    });
    m_messageWindow = std::make_unique<CMessageWindow>(m_mainWindow.Handle(), std::move(services));
    // A failure here does not stop the program. The pointer goes back to null, and the code that
    // uses it tests for that.
    if (!m_messageWindow->Create()) {
        m_messageWindow.reset();
        Log("Message window not created");
        return;
    }
    // The appearance manager and the control now refer to a window they do not own; Teardown
    // clears both references before the window is destroyed.
    if (m_appearance)
        m_appearance->SetMessageWindow(m_messageWindow->GetHwnd());
    if (m_contactListCtrl)
        m_contactListCtrl->SetMessageWindow(m_messageWindow.get());
    Log("Message window created");
}

// Hands the preferences a set of borrowed pointers taken at this moment. Replacing a module later
// would need another call, and msgSettings is null when there is no message window.
void CProgram::ConnectPreferences()
{
    PreferencesServices prefs;
    prefs.services = &m_services;
    prefs.settings = m_settings.get();
    prefs.appearance = m_appearance.get();
    prefs.sounds = m_sounds.get();
    prefs.notifications = m_notifications.get();
    prefs.contactListCtrl = m_contactListCtrl.get();
    prefs.contactList = m_contactList.get();
    prefs.protocols = m_protocols.get();
    prefs.network = m_network.get();
    prefs.msgSettings = m_messageWindow ? m_messageWindow->GetSettings() : nullptr;
    prefs.mainWindow = m_mainWindow.Handle();
    prefs.isTrayIconEnabled = [] { return CTrayIcon::IsTrayIconEnabled(); };
    prefs.setTrayIconEnabled = [this](bool on) { m_tray.SetTrayIconEnabled(on); };
    prefs.trackPopup = [this](HMENU menu, UINT flags, int x, int y, HWND owner) {
        return TrackPopup(menu, flags, x, y, owner);
    };
    prefs.editColors = [](HWND parent, const CJuxString& skin) { RunColorSchemeEditor(parent, skin); };
    prefs.chooseFont = [](HWND parent, LOGFONTW& font) { return RunFontDialog(parent, font); };
    prefs.chooseFile = [](HWND parent, const WCHAR* filter, CJuxString& path) {
        return RunFileBrowser(parent, filter, true, path);
    };
    SetPreferencesServices(prefs);
}

int CProgram::Run()
{
    HACCEL accelerators = LoadAcceleratorsW(m_instance, MAKEINTRESOURCE(IDR_MAIN_ACCELERATORS));
    MSG msg{};
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so comparing with 0 ends the loop on
    // both. A message consumed as an accelerator must not be dispatched again.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorW(msg.hwnd, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

void CProgram::Teardown()
{
    // Replaces the borrowed pointers with empty ones before the modules behind them start to go.
    SetPreferencesServices(PreferencesServices{});
    // What the servers still send is left unread, so no account is busy
    // with a backlog when it is asked to stop.
    if (m_network)
        m_network->StopReading();
    if (m_guiQueue) {
        // From here on the toolbar's Send returns at once, so a queue handler starts no new wait
        // on this thread. A send already under way is answered by the call below.
        m_toolbar.SetClosing();
        DestroyQueueAnsweringSends(m_services, m_guiQueue);
        // Zero marks the queue as gone, so a second Teardown does not destroy it again.
        m_guiQueue = 0;
        Log("GUI queue destroyed");
    }
    if (m_langChangedEvent) {
        m_services.UnregisterEvent(m_langChangedEvent);
        m_langChangedEvent = 0;
    }
    if (m_tray.IsShown()) {
        m_tray.DeleteTrayIcon();
        Log("Tray icon removed");
    }
    if (m_contactListCtrl) {
        m_contactListCtrl->SetMessageWindow(nullptr);
        m_contactListCtrl.reset();
        Log("Contact-list control destroyed");
    }
    if (m_messageWindow) {
        if (m_appearance)
            m_appearance->SetMessageWindow(nullptr);
        m_messageWindow.reset();
        // The tracker captured this object, so it is dropped together with the window whose menus
        // used it.
        SetMsgPopupTracker({});
        Log("Message window destroyed");
    }
    if (m_settings) {
        m_settings->StopSaving();  // its warnings go through the notifications
    }
    // A running update check or connection may still report; the reports are dropped.
    if (m_warnings)
        m_warnings->Detach();
    // The lists are saved under their accounts' names, which go with the
    // accounts; the contact list's queue stops first, so no handler of it is
    // still asking the protocols manager when the manager goes.
    if (m_contactList)
        m_contactList->SaveAtExit();
    // Accounts stop and their threads end before anything they call goes.
    if (m_protocols) {
        m_protocols.reset();
        Log("Protocols manager destroyed");
    }
    if (m_notifications) {
        m_notifications.reset();
        Log("Notifications manager destroyed");
    }
    if (m_sounds) {
        m_sounds.reset();
        Log("Sounds service destroyed");
    }
    if (m_contactList) {
        m_contactList.reset();
        Log("Contact list destroyed");
    }
    if (m_updateCheck) {
        m_updateCheck.reset();
    }
    if (m_network) {
        m_network.reset();
        Log("Network service destroyed");
    }
    if (m_appearance) {
        m_appearance.reset();
        Log("Appearance manager destroyed");
    }
    if (m_settings) {
        // Last of the modules that were given a pointer to it, so the store is still there for
        // them while they shut down.
        m_settings.reset();
        Log("Settings written");
    }
    m_guiClient.reset();
    // The contact-list control borrowed the alerts and dialogs, so they must not be reset before
    // it.
    m_clAlerts.reset();
    m_clDialogs.reset();
}
