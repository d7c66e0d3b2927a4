/*
 * Turns events from the program's services into changes of the main window layer. The core's
 * "Loaded" event comes first: it makes the subscriptions that bring in the other events on the GUI
 * queue. OnEvent then sorts by sender and name, and account events go on to OnProtocolsEvent,
 * which updates the toolbar and tray icon directly. Menus are not touched here; the main window
 * gets a posted message and rebuilds them itself.
 */
#include "CGuiEventsClient.h"

#include "CAccountStatusEventArg.h"
#include "CEventArgInt.h"
#include "CProgram.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSoundsManager.h"
#include "CUpdateCheck.h"
#include "DetailsDialogs.h"
#include "CSearchResultEventArg.h"
#include "SearchDialog.h"
#include "ProgramIds.h"
#include "ServiceGuids.h"

namespace {

// The cast is unchecked, so the caller must know that this event carries an integer in this
// argument. A null argument gives the value of missing instead.
int IntOf(CEventArg* arg, int missing)
{
    return arg ? static_cast<int>(static_cast<CEventArgInt*>(arg)->GetValue()) : missing;
}

// Posting returns at once and leaves the work to the main window's thread, where the rebuild can
// also be held back while a menu is open. Without a main window the request is dropped.
void RebuildMenus(CProgram& program)
{
    if (HWND main = program.MainWindow())
        PostMessageW(main, WM_REBUILD_MAIN_MENU, 0, 0);
}

}  // namespace

int CGuiEventsClient::OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second)
{
    CProgram* program = CProgram::Instance();
    if (!program)
        return 0;
    if (sender == CoreGuid) {
        if (name == u"Loaded")
            OnLoaded();
    } else if (sender == ProtocolsGuid) {
        OnProtocolsEvent(name, first, second);
    } else if (sender == ContactListWindowGuid) {
        if (name == u"CL current item changed")
            RebuildMenus(*program);
    } else if (sender == GuiGuid) {
        if (name == u"Lan changed") {
            if (HWND messages = program->MessageWindowHandle())
                PostMessageW(messages, WM_LANG_CHANGED, 0, 0);
            RebuildMenus(*program);
        }
    }
    return 0;
}

void CGuiEventsClient::OnLoaded()
{
    // Used without a null test because OnEvent has already made one.
    CProgram* program = CProgram::Instance();
    Services::CServicesManager& services = program->Services();
    int queue = program->GuiQueue();
    // These names must match the ones compared in OnEvent and OnProtocolsEvent letter for letter;
    // a name missing from either side means that the event has no effect.
    static const char16_t* const kProtocolEvents[] = {u"Added", u"Deleted", u"Account changed", u"Status changed"};
    for (const char16_t* event : kProtocolEvents)
        services.Subscribe(ProtocolsGuid, CJuxString(event), queue);
    services.Subscribe(ContactListWindowGuid, CJuxString(u"CL current item changed"), queue);
    static const char16_t* const kResultEvents[] = {u"Details received", u"Contact details received",
                                                    u"Search result"};
    for (const char16_t* event : kResultEvents)
        services.Subscribe(ProtocolsGuid, CJuxString(event), queue);
    services.Subscribe(GuiGuid, CJuxString(u"Lan changed"), queue);
    if (CSoundsManager* sounds = program->Sounds())
        sounds->PlaySound(1);
}

void CGuiEventsClient::OnProtocolsEvent(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    CProgram& program = *CProgram::Instance();
    CStatusToolbar& toolbar = program.StatusToolbar();
    if (name == u"Status changed") {
        int account = IntOf(first, 0);
        AccountStatusInfo info;
        // Without a second argument the button is updated from a default-constructed info.
        if (second)
            info = static_cast<CAccountStatusEventArg*>(second)->GetInfo();
        toolbar.UpdateStatusButton(account, info);
        // The tray icon follows account 0 alone; changes of other accounts reach only the toolbar
        // and the menus.
        if (account == 0)
            program.TrayIcon().UpdateTrayIcon();
        RebuildMenus(program);
        // 0xCCCCCCCC (no answer in time) is negative: not connected.
        if (account == 0 && info.status > 1) {
            // Reached on each change of account 0 to a status above 1, so IsUpdateCheckDue is what
            // keeps repeated connects from starting a check each time.
            if (CUpdateCheck* update = program.UpdateCheck(); update && update->IsUpdateCheckDue())
                update->StartUpdateCheck();
        }
    } else if (name == u"Added") {
        int account = IntOf(first, 0);
        AccountStatusInfo info;
        // The event brings only the account number, so the status is fetched here. Without the
        // protocols manager the button still appears, with the default info.
        if (CProtocolsManager* protocols = program.Protocols()) {
            int status = 0;
            protocols->GetStatus(account, &status);
            protocols->GetStatusInfo(account, status, &info);
        }
        toolbar.UpdateStatusButton(account, info);
        RebuildMenus(program);
    } else if (name == u"Deleted") {
        toolbar.RemoveStatusButton(IntOf(first, 0));
        RebuildMenus(program);
    } else if (name == u"Account changed") {
        RebuildMenus(program);
    } else if (name == u"Contact details received") {
        // The contact is in the second argument here, not in the first.
        ReloadContactDetails(IntOf(second, 0));
    } else if (name == u"Details received") {
        // A contact's details carry the contact; the own details do not.
        if (second)
            ReloadContactDetails(IntOf(second, 0));
        else
            ReloadAccountDetails(IntOf(first, 0));
    } else if (name == u"Search result") {
        // Without a found user the event ends the search.
        AddSearchResult(second ? static_cast<CSearchResultEventArg*>(second)->GetInfo() : SearchResultInfo());
    }
}
