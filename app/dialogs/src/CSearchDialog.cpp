/*
 * Runs a user search for one account and lists what comes back. The protocol's criteria pages are
 * followed by a result page, later found as the last tab; a store request starts a search or, if
 * one is running, stops it. AddResult keeps each result in m_results under m_resultsLock and posts
 * its index to the window, where DialogProc has the row added. The atomic m_searching and m_window
 * let results arrive on a thread other than the dialog's.
 */
#include "CSearchDialog.h"

#include <aygshell.h>
#include <commctrl.h>

#include <string>

#include "CProtocolsManager.h"
#include "ControlHelpers.h"
#include "SearchResultPage.h"

namespace {

constexpr int kTextWarning = 192;
constexpr int kTextResult = 195;
constexpr int kTextSearch = 196;
constexpr int kTextStop = 197;
constexpr int kTextMale = 203;
constexpr int kTextFemale = 204;
constexpr int kTextChooseTab = 207;
constexpr int kTextClose = 213;

}  // namespace

CSearchDialog::CSearchDialog(HWND parent, int accountNo) : CTabDialog(parent, kMenu, 0) { m_itemId = accountNo; }

CSearchDialog::~CSearchDialog() = default;

bool CSearchDialog::GetPages(CJuxArray<DlgPageInfo>& pages)
{
    CProtocolsManager* protocols = CProtocolsManager::Instance();
    if (!protocols)
        return false;
    protocols->GetFindUserDlgInfo(GetItemId(), &pages);
    if (pages.Count() == 0) {
        // Records that the account offers no criteria pages, as distinct from the failure above
        // for a missing manager.
        m_noSearch = true;
        return false;
    }
    DlgPageInfo result;
    result.title = LocalizedText(kTextResult, u"Result");
    result.image = -1;
    result.module = m_hInstance;
    result.dialogId = kResultDialog;
    result.exchange = &SearchResultPage::Exchange;
    result.command = &SearchResultPage::Command;
    pages.Append(result);
    return true;
}

void CSearchDialog::OnInitDialog()
{
    // Set before the base call, which may already end the dialog; set afterwards, it would bring
    // back the window that EndDialog had cleared.
    m_window.store(m_hDlg);
    CTabDialog::OnInitDialog();
    if (m_hDlg)
        SHSipPreference(m_hDlg, SIP_INPUTDIALOG);
}

int CSearchDialog::EndDialog(int code)
{
    if (code == IDOK)
        return CTabDialog::EndDialog(code);  // runs "Search", stays open
    // What still arrives is dropped.
    m_searching.store(0);
    m_window.store(nullptr);
    return CTabDialog::EndDialog(code);
}

int CSearchDialog::GetSoftKeyCap(int key, CJuxString& caption)
{
    if (key == 0)
        caption = IsSearching() ? LocalizedText(kTextStop, u"Stop") : LocalizedText(kTextSearch, u"Search");
    else if (key == 1)
        caption = LocalizedText(kTextClose, u"Close");
    else
        return 0;
    return 1;
}

// A store request is the Search/Stop switch. It returns 0 on every path, which is what makes
// CTabDialog::EndDialog keep the dialog open on IDOK.
int CSearchDialog::DoDataExchange(int direction)
{
    if (direction != kDlgPageStore)
        return CTabDialog::DoDataExchange(direction);
    int idle = 0;
    // Tests and claims the search in one step: from 0 the flag becomes 1 and the search goes
    // ahead, while a flag already at 1 makes the exchange fail and means "Stop".
    if (!m_searching.compare_exchange_strong(idle, 1)) {
        // "Stop": the account is not told; what still arrives is dropped.
        m_searching.store(0);
        SetSoftKeys();
        return 0;
    }
    const int resultPage = PageCount() - 1;
    // With two criteria pages the count is 3 and resultPage is 2, so tabs 0 and 1 hold criteria.
    // From the result tab the search is repeated with the page chosen last time.
    const bool onCriteria = CurrentTab() < resultPage;
    if (!onCriteria && m_chosenPage < 0) {
        MessageBoxW(m_hDlg, LocalizedText(kTextChooseTab, u"Please, click need tab for search and try again").GetUnits(),
                    LocalizedText(kTextWarning, u"Warning").GetUnits(), MB_OK | MB_ICONEXCLAMATION);
        m_searching.store(0);
        return 0;
    }
    if (onCriteria)
        m_chosenPage = CurrentTab();
    // The base call has already shown the user what was refused, so only the flag and the key
    // caption are put back.
    if (!CTabDialog::DoDataExchange(kDlgPageStore)) {
        m_searching.store(0);
        SetSoftKeys();
        return 0;
    }
    SetSoftKeys();
    // Emptied before the request is sent, or the new search could lose its own first results.
    ClearResults();
    SelectTab(resultPage);
    // Sent last: an account that ends the search at once finds it running.
    if (CProtocolsManager* protocols = CProtocolsManager::Instance())
        protocols->Search(GetItemId(), m_chosenPage);
    return 0;
}

// With the built-in texts, gender 1 and age 25 give "F - 25". An age of 0 or above 999 is left
// out, and any other gender value leaves the age alone.
CJuxString CSearchDialog::GenderAndAge(BYTE gender, WORD age)
{
    CJuxString text;
    if (gender == 1)
        text = LocalizedText(kTextFemale, u"F");
    else if (gender == 2)
        text = LocalizedText(kTextMale, u"M");
    if (age >= 1 && age <= 999) {
        if (text.GetLength() > 0)
            text = text + CJuxString(u" - ");
        text = text + CJuxString(std::to_string(age).c_str(), 65001);
    }
    return text;
}

// Takes one result or, with contact 0, the end of the search. It returns false when no search is
// running, and the result is dropped.
bool CSearchDialog::AddResult(const SearchResultInfo& info)
{
    if (!IsSearching())
        return false;
    if (info.contact == 0) {
        int running = 1;
        HWND window = m_window.load();
        // Only the call that turns the flag from 1 to 0 posts the end, so a search the user stops
        // at the same moment is not announced as well.
        if (m_searching.compare_exchange_strong(running, 0) && window)
            PostMessageW(window, kResultMessage, static_cast<WPARAM>(-1), 0);
        return true;
    }
    Result result;
    result.contact = info.contact;
    result.images = info.images;
    result.texts[0] = info.accountName;
    result.texts[1] = info.nickname;
    result.texts[2] = info.firstName;
    result.texts[3] = info.lastName;
    result.texts[4] = info.email;
    result.texts[5] = GenderAndAge(info.gender, info.age);
    // Held until the message is posted, so that the index and the generation in it belong to the
    // same list.
    std::lock_guard<std::mutex> lock(m_resultsLock);
    m_results.push_back(result);
    if (HWND window = m_window.load())
        PostMessageW(window, kResultMessage, static_cast<WPARAM>(m_results.size() - 1),
                     static_cast<LPARAM>(m_generation));
    return true;
}

int CSearchDialog::ResultCount()
{
    std::lock_guard<std::mutex> lock(m_resultsLock);
    return static_cast<int>(m_results.size());
}

bool CSearchDialog::GetResult(int index, Result& out)
{
    std::lock_guard<std::mutex> lock(m_resultsLock);
    if (index < 0 || index >= static_cast<int>(m_results.size()))
        return false;
    // Copied under the lock, because a reference into the vector could dangle after the next
    // push_back or clear.
    out = m_results[static_cast<size_t>(index)];
    return true;
}

void CSearchDialog::SetResultContact(int index, int contact)
{
    std::lock_guard<std::mutex> lock(m_resultsLock);
    if (index >= 0 && index < static_cast<int>(m_results.size()))
        m_results[static_cast<size_t>(index)].contact = contact;
}

void CSearchDialog::ClearResults()
{
    {
        std::lock_guard<std::mutex> lock(m_resultsLock);
        m_results.clear();
        // Marks messages still in the queue as stale: index 0 posted under generation 4 is ignored
        // once this has made it 5.
        ++m_generation;
    }
    // The lock is released by now, since the list view notifies its page while deleting, and a
    // handler that asked for a result would block on it.
    if (HWND list = ResultList())
        ListView_DeleteAllItems(list);
}

HWND CSearchDialog::ResultList() const
{
    HWND page = PageWindow(PageCount() - 1);
    return page ? GetDlgItem(page, kResultList) : nullptr;
}

void CSearchDialog::AppendRow(int index)
{
    HWND list = ResultList();
    if (!list)
        return;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = ListView_GetItemCount(list);
    // The row carries the result's index, not its texts, so the index must stay valid until the
    // list is cleared.
    item.lParam = index;
    int row = ListView_InsertItem(list, &item);
    if (row == 0) {
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

void CSearchDialog::OnResultMessage(int index, int generation)
{
    // A negative index is the end of the search, where only the "Stop" caption has to change back.
    if (index < 0) {
        SetSoftKeys();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_resultsLock);
        // A result of a search the list was cleared of since.
        if (generation != m_generation || index >= static_cast<int>(m_results.size()))
            return;
    }
    AppendRow(index);
}

INT_PTR CSearchDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kResultMessage) {
        // Going through intptr_t turns the posted WPARAM of -1 back into a negative index.
        OnResultMessage(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
        return 1;
    }
    return CTabDialog::DialogProc(hwnd, message, wParam, lParam);
}
