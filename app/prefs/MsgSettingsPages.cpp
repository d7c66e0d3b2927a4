// History (formatting and fonts), Editor, Smilies and Controlling pages of
// the message-window settings sheet; the Replies page is in
// MsgRepliesPage.cpp.
#include "CMsgSettingsSheet.h"
#include "CMsgWindowSettings.h"
#include "ControlHelpers.h"
#include "MsgSettingsPages.h"
#include "PageControls.h"
#include "PreferencesServices.h"

using prefs::IsChecked;
using prefs::SetChecked;
using prefs::Success;

namespace msgprefs {

namespace {

// Shorthand for the record of the sheet made last. It is null until a sheet has been constructed,
// so the pages test it before use.
CMsgWindowSettings* Settings() { return CMsgSettingsSheet::Settings(); }

// Runs the font dialog on a copy of the font; on a choice the setter takes it.
void ChangeFont(HWND page, const LOGFONTW& font, void (CMsgWindowSettings::*setter)(const LOGFONTW&))
{
    const PreferencesServices& services = GetPreferencesServices();
    // The parameter refers to a font inside the record. Working on a copy means that cancelling
    // the dialog leaves the record as it was, and that the setter still sees the old font when it
    // receives the new one.
    LOGFONTW chosen = font;
    if (services.chooseFont && services.chooseFont(page, chosen)) {
        // A font applies at once, without Apply, and is saved as soon.
        (Settings()->*setter)(chosen);
        // Saved here because the sheet saves only when its pages are stored; a font chosen before
        // pressing Cancel would otherwise miss the settings store.
        Settings()->Save();
    }
}

// Control ids of the History page. The groups below belong to the Editor, Smilies and Controlling
// pages, in that order.
constexpr int kShowNames = 1014;
constexpr int kShowTime = 1015;
constexpr int kNewLine = 1053;
constexpr int kHeadFont = 1019;
constexpr int kHead2Font = 1023;
constexpr int kTextFont = 1020;
constexpr int kOwnName = 1162;

constexpr int kLines = 1128;
constexpr int kLinesArrows = 1129;
constexpr int kEditorSend = 1131;
constexpr int kSendOnEnter = 1134;
constexpr int kEditFont = 1133;

constexpr int kSmileys = 1045;
constexpr int kSmileysArrows = 1046;
constexpr int kCompact = 1167;
// The same number as kSendOnEnter above. The two belong to different dialogs and are looked up
// through their own page window, so they do not clash.
constexpr int kToolbar = 1134;
constexpr int kSmiliesButton = 1136;
constexpr int kSendButton = 1138;

constexpr int kCaretLeftRight = 1147;
constexpr int kCaretUpDown = 1149;
constexpr int kVolumeScroll = 1145;
constexpr int kLeftKey = 1032;
constexpr int kReverseKeys = 1141;

// The two buttons and their labels are usable only while the bar itself is shown. Called after
// loading and at each click on the bar's box.
void ToolbarRule(HWND page)
{
    prefs::EnableItems(page, {kSmiliesButton, 1137, kSendButton, 1139}, IsChecked(page, kToolbar));
}

}  // namespace

DlgPageResult FormattingExchange(HWND page, int direction, int)
{
    CMsgWindowSettings* settings = Settings();
    if (!settings)
        return Success();
    if (direction == kDlgPageLoad) {
        prefs::SetLabels(page, {{1076, 125, u"Message formatting:"},
                                {1106, 126, u"Show names"},
                                {1107, 127, u"Show timestamp"},
                                {1108, 128, u"Message from new line"},
                                {kHeadFont, 129, u"Change head font..."},
                                {kHead2Font, 130, u"Change subhead font..."},
                                {kTextFont, 131, u"Change text font..."},
                                {1161, 132, u"Your display name:"}});
        // A copy is enough for filling the controls; nothing in the load pass changes the record.
        MsgFormatting formatting = settings->formatting;
        SetChecked(page, kShowNames, formatting.showNames != 0);
        SetChecked(page, kShowTime, formatting.showTime != 0);
        SetChecked(page, kNewLine, formatting.textOnNewLine != 0);
        prefs::SetItemText(page, kOwnName, formatting.ownName);
    } else if (direction == kDlgPageStore) {
        // Built from nothing, so each field has to be filled from the page. The fonts are not part
        // of this record: ChangeFont has already stored them by the time Apply is pressed.
        MsgFormatting formatting;
        formatting.showNames = IsChecked(page, kShowNames) ? 1 : 0;
        formatting.showTime = IsChecked(page, kShowTime) ? 1 : 0;
        formatting.textOnNewLine = IsChecked(page, kNewLine) ? 1 : 0;
        formatting.ownName = prefs::ItemText(page, kOwnName);
        settings->SetFormatting(formatting);
    }
    return Success();
}

// Matches each font button with a font and the setter for that same font. The two must stay
// paired, or the dialog would start from one font and change another.
int FormattingCommand(HWND page, int id, int code, LPARAM)
{
    CMsgWindowSettings* settings = Settings();
    if (!settings || code != BN_CLICKED)
        return 0;
    if (id == kHeadFont)
        ChangeFont(page, settings->headFont, &CMsgWindowSettings::SetHeadFont);
    else if (id == kHead2Font)
        ChangeFont(page, settings->head2Font, &CMsgWindowSettings::SetHead2Font);
    else if (id == kTextFont)
        ChangeFont(page, settings->textFont, &CMsgWindowSettings::SetTextFont);
    return 0;
}

DlgPageResult EditorExchange(HWND page, int direction, int)
{
    CMsgWindowSettings* settings = Settings();
    if (!settings)
        return Success();
    if (direction == kDlgPageLoad) {
        prefs::SetLabels(page, {{1130, 133, u"- max line count"},
                                {1132, 139, u"Show \"Send message\" button"},
                                {1135, 134, u"Send on Enter"},
                                {kEditFont, 131, u"Change text font..."}});
        // The limits 1 and 5 return in the clamp of the store pass; the two places have to agree.
        prefs::SetUpDown(page, kLinesArrows, kLines, 1, 5, settings->editor.maxLines);
        SetChecked(page, kEditorSend, settings->editor.showSendButton != 0);
        SetChecked(page, kSendOnEnter, settings->editor.sendOnEnter != 0);
    } else if (direction == kDlgPageStore) {
        EditorOptions editor;
        // Typed numbers can go past the arrows' limits, so 9 is stored as 5 and 0 as 1.
        editor.maxLines = prefs::Clamp(prefs::ItemNumber(page, kLines), 1, 5);
        editor.showSendButton = IsChecked(page, kEditorSend) ? 1 : 0;
        editor.sendOnEnter = IsChecked(page, kSendOnEnter) ? 1 : 0;
        // The three options go to the setter together, in a record that holds nothing of the old
        // one.
        settings->SetEditorOptions(editor);
    }
    return Success();
}

int EditorCommand(HWND page, int id, int code, LPARAM)
{
    // The record is tested first because its edit font is passed by reference. As on the History
    // page, the chosen font is applied and saved without waiting for Apply.
    if (Settings() && id == kEditFont && code == BN_CLICKED)
        ChangeFont(page, Settings()->editFont, &CMsgWindowSettings::SetEditFont);
    return 0;
}

// Serves two parts of the record from one page: the smiley options and the toolbar options. Each
// has its own structure and its own setter.
DlgPageResult SmiliesExchange(HWND page, int direction, int)
{
    CMsgWindowSettings* settings = Settings();
    if (!settings)
        return Success();
    if (direction == kDlgPageLoad) {
        prefs::SetLabels(page, {{1072, 135, u"- max smilies count in history"},
                                {1168, 136, u"Compact mode of Select smilies dialog"},
                                {1169, 137, u"Smilies bar:"},
                                {1135, 138, u"Show Smilies bar"},
                                {1137, 140, u"Show \"Select smilies\" button"},
                                {1139, 139, u"Show \"Send message\" button"}});
        // Unlike the line count on the Editor page, this range starts at 0, so zero is kept as a
        // valid value. The clamp below uses the same limits.
        prefs::SetUpDown(page, kSmileysArrows, kSmileys, 0, 99, settings->smilies.maxSmileys);
        SetChecked(page, kCompact, settings->smilies.compactDialog != 0);
        SetChecked(page, kToolbar, settings->toolbar.showToolbar != 0);
        SetChecked(page, kSmiliesButton, settings->toolbar.showSmiliesButton != 0);
        SetChecked(page, kSendButton, settings->toolbar.showSendButton != 0);
        // Has to follow the line that sets the kToolbar box, because the rule reads the box and
        // not the record.
        ToolbarRule(page);
    } else if (direction == kDlgPageStore) {
        SmiliesOptions smilies;
        smilies.maxSmileys = prefs::Clamp(prefs::ItemNumber(page, kSmileys), 0, 99);
        smilies.compactDialog = IsChecked(page, kCompact) ? 1 : 0;
        settings->SetSmiliesOptions(smilies);
        ToolbarOptions toolbar;
        toolbar.showToolbar = IsChecked(page, kToolbar) ? 1 : 0;
        // Both button boxes are stored even while the bar is off and they are grey, so the choice
        // returns when the bar is shown again.
        toolbar.showSmiliesButton = IsChecked(page, kSmiliesButton) ? 1 : 0;
        toolbar.showSendButton = IsChecked(page, kSendButton) ? 1 : 0;
        settings->SetToolbarOptions(toolbar);
    }
    return Success();
}

int SmiliesCommand(HWND page, int id, int code, LPARAM)
{
    // Works on the page's controls alone, so unlike the font commands it needs no settings record.
    if (id == kToolbar && code == BN_CLICKED)
        ToolbarRule(page);
    return 0;
}

DlgPageResult ControlExchange(HWND page, int direction, int)
{
    CMsgWindowSettings* settings = Settings();
    if (!settings)
        return Success();
    if (direction == kDlgPageLoad) {
        prefs::SetLabels(page, {{1159, 144, u"Messaging history controlling:"},
                                {1151, 148, u"Using volume buttons for scrolling"},
                                {1144, 145, u"Using follows cursor arrows for caret move:"},
                                {1148, 146, u"Left/right"},
                                {1150, 147, u"Up/down"},
                                {1160, 149, u"Soft keys:"},
                                {1140, 150, u"Left key:"},
                                {1142, 151, u"Reverse soft keys"}});
        // A reference into the record, not a copy. That is fine here because nothing in the load
        // pass replaces the record.
        const ControlOptions& control = settings->control;
        SetChecked(page, kCaretLeftRight, control.caretLeftRight != 0);
        SetChecked(page, kCaretUpDown, control.caretUpDown != 0);
        SetChecked(page, kVolumeScroll, control.volumeForScroll != 0);
        HWND leftKey = GetDlgItem(page, kLeftKey);
        // Emptied before filling, so that loading the page a second time does not double the
        // entries.
        SendMessageW(leftKey, CB_RESETCONTENT, 0, 0);
        // The position in the list is the stored leftKey: 0 Send, 1 Smilies, 2 Minimize, 3 Close.
        // The numbers passed along are text ids and are not stored. A new entry belongs at the
        // end, or saved choices would change their meaning.
        AddComboStringLocalized(leftKey, 111, u"Send");
        AddComboStringLocalized(leftKey, 112, u"Smilies");
        AddComboStringLocalized(leftKey, 216, u"Minimize");
        AddComboStringLocalized(leftKey, 213, u"Close");
        // A stored value beyond the last entry leaves the box with no selection; the store pass
        // allows for that.
        SendMessageW(leftKey, CB_SETCURSEL, static_cast<WPARAM>(control.leftKey), 0);
        SetChecked(page, kReverseKeys, control.reverseKeys != 0);
    } else if (direction == kDlgPageStore) {
        ControlOptions control;
        control.caretLeftRight = IsChecked(page, kCaretLeftRight) ? 1 : 0;
        control.caretUpDown = IsChecked(page, kCaretUpDown) ? 1 : 0;
        control.volumeForScroll = IsChecked(page, kVolumeScroll) ? 1 : 0;
        int selected = static_cast<int>(SendDlgItemMessageW(page, kLeftKey, CB_GETCURSEL, 0, 0));
        // With nothing selected the index is -1 and the record's value is kept. A stored 7, for
        // example, shows an empty box and is still 7 after Apply, unless the user picks an entry.
        control.leftKey = selected >= 0 ? selected : settings->control.leftKey;
        control.reverseKeys = IsChecked(page, kReverseKeys) ? 1 : 0;
        // Comes last because the line for leftKey still reads the old options from the record.
        settings->SetControlOptions(control);
    }
    return Success();
}

}  // namespace msgprefs
