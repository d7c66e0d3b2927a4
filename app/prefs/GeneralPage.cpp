// General: tray icon, keeping the device awake, full screen, and the way to
// the message-window settings sheet.
#include "CMsgSettingsSheet.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

constexpr int kTrayIcon = 1141;
constexpr int kDontSleep = 1027;
constexpr int kFullScreen = 1028;
// This id is a button; its caption is set with the labels, and GeneralCommand reacts to it.
constexpr int kMsgSettings = 1019;

}  // namespace

DlgPageResult GeneralExchange(HWND page, int direction, int)
{
    const PreferencesServices& services = GetPreferencesServices();
    if (direction == kDlgPageLoad) {
        SetLabels(page, {{1142, 53, u"Show tray icon"},
                         {1095, 54, u"Don't let device sleep"},
                         {1096, 55, u"Full screen"},
                         {kMsgSettings, 58, u"Message window settings..."}});
        // The tray icon is reached through optional callbacks. Without the getter the box is shown
        // clear.
        SetChecked(page, kTrayIcon, services.isTrayIconEnabled && services.isTrayIconEnabled());
        SetChecked(page, kDontSleep, ReadGuiByte(u"Don't sleep", 0) != 0);
        SetChecked(page, kFullScreen, ReadGuiByte(u"Full screen", 0) != 0);
    } else if (direction == kDlgPageStore) {
        bool tray = IsChecked(page, kTrayIcon);
        // With a getter the setter runs only on a real change. Without one the old state is
        // unknown, so the box's value is passed on at each store.
        if (services.setTrayIconEnabled && (!services.isTrayIconEnabled || services.isTrayIconEnabled() != tray))
            services.setTrayIconEnabled(tray);
        char sleep = IsChecked(page, kDontSleep) ? 1 : 0;
        // The default 0 is the same as in the load pass, so an untouched box does not create a
        // setting that was absent.
        if (ReadGuiByte(u"Don't sleep", 0) != sleep)
            WriteGuiByte(u"Don't sleep", sleep);
        char full = IsChecked(page, kFullScreen) ? 1 : 0;
        if (ReadGuiByte(u"Full screen", 0) != full)
            WriteGuiByte(u"Full screen", full);
    }
    return Success();
}

int GeneralCommand(HWND page, int id, int code, LPARAM)
{
    if (id == kMsgSettings && code == BN_CLICKED) {
        // Opens a second modal sheet above this page. That sheet stores and saves by itself, so
        // what is applied there stays even if the preferences are then cancelled. Without a
        // settings record the click does nothing.
        if (CMsgWindowSettings* settings = GetPreferencesServices().msgSettings)
            ShowMsgSettings(page, settings);
    }
    return 0;
}

}  // namespace prefs
