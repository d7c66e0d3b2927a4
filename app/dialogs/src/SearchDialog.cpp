/*
 * Runs the search dialog modally while another thread delivers results. ShowSearchDialog publishes
 * the dialog in g_dialog, and AddSearchResult passes a result on while holding g_lock, dropping it
 * when no dialog is open. Opening a chat and tracking the menu go through replaceable callbacks.
 */
#include "SearchDialog.h"

#include <memory>
#include <mutex>

#include "CSearchDialog.h"
#include "ControlHelpers.h"
#include "SearchResultPage.h"

namespace {

constexpr int kTextWarning = 192;
constexpr int kTextNoSearch = 237;

// The open dialog: set and cleared on the GUI thread, read under the lock
// by the events thread.
std::mutex g_lock;
CSearchDialog* g_dialog = nullptr;

std::function<void(int)>& Opener()
{
    static std::function<void(int)> opener;
    return opener;
}

SearchMenuTracker& Tracker()
{
    static SearchMenuTracker tracker;
    return tracker;
}

}  // namespace

void ShowSearchDialog(HWND parent, int accountNo)
{
    auto dialog = std::make_unique<CSearchDialog>(parent, accountNo);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_dialog = dialog.get();
    }
    dialog->DoModal();
    {
        // Waits for an AddResult in progress, then withdraws the pointer before the dialog object
        // is destroyed.
        std::lock_guard<std::mutex> lock(g_lock);
        g_dialog = nullptr;
    }
    if (dialog->OffersNoSearch())
        MessageBoxW(parent, LocalizedText(kTextNoSearch, u"This account offers no user search").GetUnits(),
                    LocalizedText(kTextWarning, u"Warning").GetUnits(), MB_OK | MB_ICONINFORMATION);
}

void AddSearchResult(const SearchResultInfo& result)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_dialog)
        g_dialog->AddResult(result);
}

CSearchDialog* CurrentSearchDialog()
{
    // The lock covers just the read, so the caller must be on the GUI thread to use the pointer.
    std::lock_guard<std::mutex> lock(g_lock);
    return g_dialog;
}

void SetSearchChatOpener(std::function<void(int contact)> opener) { Opener() = std::move(opener); }

void SetSearchMenuTracker(SearchMenuTracker tracker) { Tracker() = std::move(tracker); }

void OpenSearchChat(int contact)
{
    if (Opener())
        Opener()(contact);
}

UINT TrackSearchMenu(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    // Forced so that the result is the chosen command, 0 when the menu is dismissed.
    flags |= TPM_RETURNCMD;
    if (Tracker())
        return Tracker()(menu, flags, x, y, owner);
    return static_cast<UINT>(TrackPopupMenuEx(menu, flags, x, y, owner, nullptr));
}
