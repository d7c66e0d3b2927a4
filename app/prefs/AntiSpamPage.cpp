// Anti-spam: messages from strangers, and the bot's question, answer and
// confirmation.
#include "AntiSpam.h"
#include "CContactList.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

constexpr int kOnlyFromList = 1170;
constexpr int kBot = 1172;
// The index into this array is also the text number handed to GetAntiSpamText and SetAntiSpamText:
// 0 is the question, 1 the right answer, 2 the message after it. Reordering the ids would swap the
// stored texts.
constexpr int kTexts[3] = {1175, 1177, 1179};

// Greys the three text boxes together with their labels. It reads the check box itself, so it has
// to run after the box was set or clicked.
void EnableRule(HWND page) { EnableItems(page, {1174, 1175, 1176, 1177, 1178, 1179}, IsChecked(page, kBot)); }

}  // namespace

DlgPageResult AntiSpamExchange(HWND page, int direction, int)
{
    CContactList* list = GetPreferencesServices().contactList;
    if (direction == kDlgPageLoad) {
        SetLabels(page, {{1171, 57, u"Accept messages only from contacts in my list"},
                         {1173, 80, u"Enable Anti-spam bot"},
                         {1174, 81, u"Your anti-spam question:"},
                         {1176, 82, u"The right answer to your question:"},
                         {1178, 83, u"Your message after the right answer:"}});
        // Without a contact list the box is shown clear, and the store pass then skips this
        // option.
        SetChecked(page, kOnlyFromList, list && list->GetAcceptOnlyFromList());
        SetChecked(page, kBot, IsAntiSpamEnabled());
        for (int i = 0; i < 3; ++i)
            SetItemText(page, kTexts[i], GetAntiSpamText(i));
        EnableRule(page);
    } else if (direction == kDlgPageStore) {
        bool onlyFromList = IsChecked(page, kOnlyFromList);
        if (list && list->GetAcceptOnlyFromList() != onlyFromList)
            list->SetAcceptOnlyFromList(onlyFromList);
        bool bot = IsChecked(page, kBot);
        if (IsAntiSpamEnabled() != bot)
            SetAntiSpamEnabled(bot);
        // A changed answer makes the bot ask everybody again: only real
        // changes are stored.
        for (int i = 0; i < 3; ++i) {
            // Greyed boxes are read as well, so texts edited before the bot was switched off are
            // still stored.
            CJuxString text = ItemText(page, kTexts[i]);
            if (text != GetAntiSpamText(i))
                SetAntiSpamText(i, text);
        }
    }
    return Success();
}

int AntiSpamCommand(HWND page, int id, int code, LPARAM)
{
    // A click changes only what is enabled; the bot's setting waits for the store pass.
    if (id == kBot && code == BN_CLICKED)
        EnableRule(page);
    return 0;
}

}  // namespace prefs
