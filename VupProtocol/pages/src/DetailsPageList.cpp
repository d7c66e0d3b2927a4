// The page lists of the details dialogs, built on the account's queue
// thread: an online account first asks the network for the details, which
// then reload the open dialog when they arrive.
#include "CEventArgInt.h"
#include "CVupPlugin.h"
#include "DetailsPages.h"
#include "ProtocolEvents.h"
#include "VupAccount.h"
#include "VupModule.h"
#include "VupPageHooks.h"
#include "VupPagesModule.h"

namespace DetailsPages {

namespace {

// The text id is looked up first through the plug-in; the fallback goes along with it in the same
// call.
struct Title {
    int id;
    const char* fallback;
};

// Entry i names page i of both the own and the contact dialogs, so the order must match the page
// tables of both.
constexpr Title kTitles[PageCount] = {{60, "General"}, {61, "Home"},      {62, "Work"},
                                      {63, "Company"}, {64, "Phones"},    {65, "Personal"},
                                      {66, "Originally from"}, {67, "Interests"}, {68, "About"}};

// A missing argument reads as 0, which ContactPages takes as "no contact". The cast expects the
// event to carry a CEventArgInt.
intptr_t IntArg(CEventArg* arg) { return arg ? static_cast<CEventArgInt*>(arg)->GetValue() : 0; }

// The caller's array travels as a pointer inside the integer argument; the pages are appended to
// that array in place.
CJuxArray<DlgPageInfo>* PageList(CEventArg* arg)
{
    return arg ? static_cast<CEventArgInt*>(arg)->GetPointer<CJuxArray<DlgPageInfo>>() : nullptr;
}

// The page list is the first argument here but the second in ContactPages, where the contact
// number comes first.
void OwnPages(VupAccount& account, CEventArg* first, CEventArg*)
{
    account.RequestDetails(0);
    if (CJuxArray<DlgPageInfo>* pages = PageList(first))
        AppendPages(false, *pages);
}

void ContactPages(VupAccount& account, CEventArg* first, CEventArg* second)
{
    const int contact = static_cast<int>(IntArg(first));
    // Zero must not be passed on, because OwnPages uses it to ask for the account's own details.
    if (contact != 0)
        account.RequestDetails(contact);
    if (CJuxArray<DlgPageInfo>* pages = PageList(second))
        AppendPages(true, *pages);
}

}  // namespace

// Adds PageCount entries after whatever the array already holds.
void AppendPages(bool contactPages, CJuxArray<DlgPageInfo>& pages)
{
    CVupPlugin& plugin = CVupPlugin::Instance();
    for (int i = 0; i < PageCount; ++i) {
        DlgPageInfo info;
        info.title = plugin.Text(kTitles[i].id, kTitles[i].fallback);
        info.module = VupModuleInstance();
        // The dialog resources must be numbered without gaps in page order: page 2, "Work", uses
        // the first number plus 2, along with exchange function 2.
        info.dialogId = (contactPages ? FirstContactDialog : FirstOwnDialog) + i;
        info.exchange = contactPages ? ContactPageExchange(i) : OwnPageExchange(i);
        info.command = &DlgPageNoCommand;
        pages.Append(info);
    }
}

void SetLabels(HWND page, const Label* labels, int count)
{
    CVupPlugin& plugin = CVupPlugin::Instance();
    for (int i = 0; i < count; ++i) {
        // A label the dialog does not have is skipped, so one label list can serve a dialog that
        // lacks some of them.
        if (HWND label = GetDlgItem(page, labels[i].control)) {
            CJuxString text = plugin.Text(labels[i].textId, labels[i].fallback);
            SetWindowTextW(label, text.GetUnits() ? text.GetUnits() : u"");
        }
    }
}

}  // namespace DetailsPages

namespace VupPagesModule {

// Ties each dialog event to the function that answers it with a page list.
void RegisterPages()
{
    VupPageHooks::Set(Protocols::Events::GetAccountDetailsDlgInfo, &DetailsPages::OwnPages);
    VupPageHooks::Set(Protocols::Events::GetContactDetailsDlgInfo, &DetailsPages::ContactPages);
}

// Has to clear the same events RegisterPages sets, or a hook would go on pointing at these
// functions.
void UnregisterPages()
{
    VupPageHooks::Set(Protocols::Events::GetAccountDetailsDlgInfo, nullptr);
    VupPageHooks::Set(Protocols::Events::GetContactDetailsDlgInfo, nullptr);
}

}  // namespace VupPagesModule
