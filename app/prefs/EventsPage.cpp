// Events: the notifications manager's nine options.
#include "CNotificationsManager.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

// These two boxes have names because the greying rules and EventsCommand refer to them; the others
// are reached through kBoxes or by number.
constexpr int kTurnOff = 1057;
constexpr int kShowMsg = 1061;
// Check boxes in the order of the options record's fields.
constexpr int kBoxes[9] = {kTurnOff, 1058, 1059, 1060, kShowMsg, 1063, 1064, 1165, 1155};

// Lets the record be walked as nine ints, matched by index with kBoxes. This relies on turnOff
// being the first field. The size check stops the build when a field is added or removed, but not
// when two are swapped, so kBoxes has to follow any reordering.
int* Fields(NotificationOptions& o)
{
    static_assert(sizeof(NotificationOptions) == 9 * sizeof(int));
    return &o.turnOff;
}

// A: "Turn off events" greys everything it turns off.
void TurnOffRule(HWND page)
{
    // Box 1155 is missing from both rules' lists, so it stays usable while events are turned off.
    bool on = !IsChecked(page, kTurnOff);
    EnableItems(page, {1058, 1059, 1060, 1061, 1097, 1098, 1099, 1100, 1063, 1101, 1064, 1102, 1165, 1166}, on);
}

// B: the bubble options need bubbles.
void BubbleRule(HWND page)
{
    // Both boxes count here: with events turned off the bubble options stay grey even if tray
    // messages are ticked.
    bool on = IsChecked(page, kShowMsg) && !IsChecked(page, kTurnOff);
    EnableItems(page, {1063, 1101, 1064, 1102, 1165, 1166}, on);
}

}  // namespace

DlgPageResult EventsExchange(HWND page, int direction, int)
{
    CNotificationsManager* notifications = GetPreferencesServices().notifications;
    if (direction == kDlgPageLoad) {
        SetLabels(page, {{1096, 65, u"Turn off events"},
                         {1074, 66, u"Notify when contacts:"},
                         {1097, 67, u"Sign on"},
                         {1098, 68, u"Sign off"},
                         {1075, 69, u"Options"},
                         {1099, 70, u"Disable tray icon blinking"},
                         {1100, 71, u"Show tray messages"},
                         {1101, 72, u"Don't show if status is Occupied or N/A"},
                         {1102, 73, u"Don't show if Jux is active"},
                         {1166, 74, u"Wake up device"},
                         {1156, 75, u"Use led blinking indication"}});
        // Without a manager the page shows a default record, and the store pass does nothing.
        NotificationOptions options = notifications ? notifications->GetOptions() : NotificationOptions{};
        for (int i = 0; i < 9; ++i)
            SetChecked(page, kBoxes[i], Fields(options)[i] != 0);
        // The order matters: TurnOffRule also switches the bubble options, looking only at its own
        // box, and BubbleRule then narrows that down by the tray message box.
        TurnOffRule(page);
        BubbleRule(page);
    } else if (direction == kDlgPageStore && notifications) {
        NotificationOptions options = notifications->GetOptions();
        bool changed = false;
        for (int i = 0; i < 9; ++i) {
            int value = IsChecked(page, kBoxes[i]) ? 1 : 0;
            // The comparison has to come before the assignment below, which overwrites the old
            // value. Once changed is true it stays true, while the remaining fields are still
            // copied.
            changed = changed || Fields(options)[i] != value;
            Fields(options)[i] = value;
        }
        // The manager gets the whole record in one call, and none if all nine boxes match what it
        // already has.
        if (changed)
            notifications->SetOptions(options);
    }
    return Success();
}

int EventsCommand(HWND page, int id, int code, LPARAM)
{
    // Only clicks matter here, and only on the two boxes that other controls depend on.
    if (code != BN_CLICKED)
        return 0;
    if (id == kTurnOff)
        TurnOffRule(page);
    else if (id == kShowMsg)
        BubbleRule(page);
    return 0;
}

}  // namespace prefs
