/*
 * Describes the preference tabs in one table and uses it both to build the pages and to release
 * their pictures. On storing, the base class's exchange comes first; if it succeeds, the services
 * that own the changed values are asked to write their records. Each service pointer is optional
 * and is tested before use. ShowPreferences ties this together by running a sheet on the stack,
 * whose destructor gives the pictures back after the dialog has closed.
 */
#include "CPreferencesSheet.h"

#include "CAppearanceManager.h"
#include "CMsgWindowSettings.h"
#include "CNotificationsManager.h"
#include "CSoundsManager.h"
#include "ControlHelpers.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace {

struct PageRow {
    int titleId;
    const char16_t* title;
    int dialog;
    int image;
    DlgPageCommandProc command;
    DlgPageExchangeProc exchange;
};

// A row's position is its page number: General is 0 and Accounts is 8, which
// CPreferencesSheet::kAccountsPage repeats. Inserting or moving a row means changing that constant
// and the callers that pass page numbers. Connection stands before Accounts although its title id,
// 52, is the higher one.
const PageRow kPages[] = {
    {44, u"General", prefs::kGeneralDialog, 3, prefs::GeneralCommand, prefs::GeneralExchange},
    {45, u"Contact list", prefs::kContactListDialog, 45, DlgPageNoCommand, prefs::ContactListExchange},
    {46, u"Events", prefs::kEventsDialog, 46, prefs::EventsCommand, prefs::EventsExchange},
    {47, u"History", prefs::kHistoryDialog, 33, prefs::HistoryCommand, prefs::HistoryExchange},
    {48, u"Anti-spam", prefs::kAntiSpamDialog, 47, prefs::AntiSpamCommand, prefs::AntiSpamExchange},
    {49, u"Sounds", prefs::kSoundsDialog, 48, prefs::SoundsCommand, prefs::SoundsExchange},
    {50, u"Interface", prefs::kInterfaceDialog, 49, prefs::InterfaceCommand, prefs::InterfaceExchange},
    {52, u"Connection", prefs::kConnectionDialog, 51, prefs::ConnectionCommand, prefs::ConnectionExchange},
    {51, u"Accounts", prefs::kAccountsDialog, 50, prefs::AccountsCommand, prefs::AccountsExchange},
};

}  // namespace

CPreferencesSheet::~CPreferencesSheet()
{
    // The appearance manager is fetched anew and may be absent by now; then there is nothing to
    // give the pictures back to.
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    if (!appearance)
        return;
    for (const PageRow& row : kPages) {
        // An image of -1 marks a tab without a picture, which must not be released.
        if (row.image != -1)
            appearance->ReleaseImage(static_cast<unsigned>(row.image));
    }
}

bool CPreferencesSheet::GetPages(CJuxArray<DlgPageInfo>& pages)
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    for (const PageRow& row : kPages) {
        DlgPageInfo page;
        // The title is looked up at each call, so pages built after a language change get the new
        // text.
        page.title = LocalizedText(row.titleId, row.title);
        page.image = row.image;
        page.module = module;
        page.dialogId = row.dialog;
        page.exchange = row.exchange;
        page.command = row.command;
        pages.Append(page);
    }
    return true;
}

int CPreferencesSheet::DoDataExchange(int direction)
{
    int result = CTabDialog::DoDataExchange(direction);
    // Loading, or a zero result from the base class, ends here without writing a record.
    if (direction != kDlgPageStore || !result)
        return result;
    // Unchanged values leave the settings file alone. The Connection page
    // saves the proxy itself: its sealed password differs at every write.
    const PreferencesServices& services = GetPreferencesServices();
    if (services.notifications)
        services.notifications->SaveOptions();
    if (services.sounds)
        services.sounds->SaveSettings();
    if (services.appearance)
        services.appearance->SaveSettings();
    if (services.msgSettings)
        services.msgSettings->Save();
    return result;
}

void ShowPreferences(HWND parent, int page)
{
    CPreferencesSheet sheet(parent, page);
    sheet.DoModal();
}
