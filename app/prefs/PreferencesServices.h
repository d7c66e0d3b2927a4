// What the preferences and the message-window settings sheet use of the
// program: the modules whose options the pages edit, the tray icon, popup
// tracking and the common dialogs. Start-up fills it once every module
// exists and empties it before they go; a missing member makes the pages
// that need it inert. GUI thread only.
#pragma once

#include <functional>

#include <windows.h>

#include "CJuxString.h"

namespace Services {
class CServicesManager;
}
class CAppearanceManager;
class CContactList;
class CMsgWindowSettings;
class CNetworkManager;
class CNotificationsManager;
class CProtocolsManager;
class CSettingsManager;
class CSoundsManager;
class IClOptions;

struct PreferencesServices {
    Services::CServicesManager* services = nullptr;
    CSettingsManager* settings = nullptr;
    CAppearanceManager* appearance = nullptr;
    CSoundsManager* sounds = nullptr;
    CNotificationsManager* notifications = nullptr;
    IClOptions* contactListCtrl = nullptr;
    CContactList* contactList = nullptr;
    CProtocolsManager* protocols = nullptr;
    CNetworkManager* network = nullptr;
    // The message window's one settings record.
    CMsgWindowSettings* msgSettings = nullptr;
    // Told (WM_REBUILD_MAIN_MENU) when "CL online only" changes.
    HWND mainWindow = nullptr;
    std::function<bool()> isTrayIconEnabled;
    std::function<void(bool on)> setTrayIconEnabled;
    // Opens a popup menu and returns the chosen command; empty runs
    // TrackPopupMenuEx.
    std::function<UINT(HMENU menu, UINT flags, int x, int y, HWND owner)> trackPopup;
    // The common dialogs, when the program has them: the colour-scheme
    // editor for a skin, the font dialog (true when a font was chosen) and
    // the file dialog in open mode (true when a file was chosen).
    std::function<void(HWND parent, const CJuxString& skin)> editColors;
    std::function<bool(HWND parent, LOGFONTW& font)> chooseFont;
    std::function<bool(HWND parent, const WCHAR* filter, CJuxString& path)> chooseFile;
};

void SetPreferencesServices(const PreferencesServices& services);
const PreferencesServices& GetPreferencesServices();
