// History: saving for contacts in and out of the list, and the history
// shown when a chat opens.
#include "CHistoryStore.h"
#include "CMsgWindowSettings.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

constexpr int kSave = 1032;
constexpr int kSaveNotInList = 1033;
constexpr int kShow = 1034;
constexpr int kCount = 1056;
constexpr int kCountArrows = 1092;

// Each of the two main boxes controls its own group, labels included. For the message count that
// means the number field, its arrows and the caption.
void EnableRules(HWND page)
{
    EnableItems(page, {kSaveNotInList, 1103}, IsChecked(page, kSave));
    EnableItems(page, {kCount, kCountArrows, 1093}, IsChecked(page, kShow));
}

}  // namespace

DlgPageResult HistoryExchange(HWND page, int direction, int)
{
    const PreferencesServices& services = GetPreferencesServices();
    // A short-lived store made for this one exchange; it is used to read and to set the two saving
    // switches.
    CHistoryStore history(services.services);
    CMsgWindowSettings* settings = services.msgSettings;
    if (direction == kDlgPageLoad) {
        SetLabels(page, {{1102, 76, u"Save message history"},
                         {1103, 77, u"Save message history for \"Not in list\""},
                         {1104, 78, u"Show history in messaging window"},
                         {1093, 79, u"- Number of messages to show"}});
        // Kind 0 is history for contacts in the list, kind 1 for those not in it. The store loop
        // below uses the same numbers.
        SetChecked(page, kSave, history.IsHistoryEnabled(0));
        SetChecked(page, kSaveNotInList, history.IsHistoryEnabled(1));
        HistoryOptions shown = settings ? settings->history : HistoryOptions{};
        SetChecked(page, kShow, shown.showHistory != 0);
        // The range 1 to 10 is repeated by the clamp in the store pass; change both together.
        SetUpDown(page, kCountArrows, kCount, 1, 10, shown.count);
        EnableRules(page);
    } else if (direction == kDlgPageStore) {
        for (int kind : {0, 1}) {
            // The second box is stored even while greyed, so its choice is still there when saving
            // is switched on again.
            bool on = IsChecked(page, kind == 0 ? kSave : kSaveNotInList);
            if (history.IsHistoryEnabled(kind) != on)
                history.SetHistoryEnabled(kind, on);
        }
        if (settings) {
            // A fresh record, not a copy: a field added to HistoryOptions must be filled here as
            // well, or each store would put it back to its default.
            HistoryOptions shown;
            shown.showHistory = IsChecked(page, kShow) ? 1 : 0;
            // The field can hold a number the arrows would not reach, so the limits apply again:
            // 25 becomes 10 and 0 becomes 1.
            shown.count = Clamp(ItemNumber(page, kCount), 1, 10);
            settings->SetHistoryOptions(shown);
        }
    }
    return Success();
}

int HistoryCommand(HWND page, int id, int code, LPARAM)
{
    // kSaveNotInList is left out because no other control depends on it.
    if (code == BN_CLICKED && (id == kSave || id == kShow))
        EnableRules(page);
    return 0;
}

}  // namespace prefs
