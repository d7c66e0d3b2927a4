// The user search dialog: the account's criteria pages from its plug-in and
// one page of the program's own, "Result", listing the users the account
// reports. The "Search" soft key stores every page and asks the account to
// search with the criteria page last chosen; while a search runs the key
// reads "Stop" and pressing it forgets the search. OK never closes it.
//
// Threads: the dialog and its pages run on the GUI thread. Results arrive
// on the GUI events client's thread (AddResult): they are stored under a
// lock and the list is told with a posted message. `searching` changes only
// through atomic operations on both threads.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "CTabDialog.h"
#include "SearchResultInfo.h"

class CSearchDialog : public CTabDialog {
public:
    static constexpr int kMenu = 159;
    static constexpr int kResultDialog = 160;
    static constexpr int kResultList = 1022;
    // Posted to the dialog: a result was stored (wParam its index, lParam
    // the generation of the results), or the search ended (wParam -1).
    static constexpr UINT kResultMessage = WM_APP + 0x130;

    // One found user as the Result page lists it.
    struct Result {
        int contact = 0;
        CJuxArray<int> images{10};
        // Account name, nickname, first name, last name, e-mail, and the
        // gender-and-age text.
        CJuxString texts[6];
    };

    CSearchDialog(HWND parent, int accountNo);
    ~CSearchDialog() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // 1 runs the "Search" key (and OK): it never closes the dialog.
    int DoDataExchange(int direction) override;
    void OnInitDialog() override;
    int EndDialog(int code) override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;
    bool GetPages(CJuxArray<DlgPageInfo>& pages) override;

    // From the events thread: a found user, or the end (contact 0). False
    // when no search runs.
    bool AddResult(const SearchResultInfo& info);
    // The gender-and-age text of a found user.
    static CJuxString GenderAndAge(BYTE gender, WORD age);

    bool IsSearching() const { return m_searching.load() != 0; }
    int ChosenPage() const { return m_chosenPage; }
    // The account answered with no search pages: it offers no search.
    bool OffersNoSearch() const { return m_noSearch; }
    int ResultCount();
    bool GetResult(int index, Result& out);
    void SetResultContact(int index, int contact);
    // Forgets the results and empties the list.
    void ClearResults();
    HWND ResultList() const;

private:
    void OnResultMessage(int index, int generation);
    void AppendRow(int index);

    std::atomic<int> m_searching{0};
    std::atomic<HWND> m_window{nullptr};  // the dialog's window while it is open
    int m_chosenPage = -1;
    bool m_noSearch = false;
    std::mutex m_resultsLock;
    std::vector<Result> m_results;  // under m_resultsLock
    int m_generation = 0;           // under m_resultsLock; grows with every clear
};
