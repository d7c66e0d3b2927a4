/*
 * Shows the current smiley set in one of two list controls, picked by the compact flag, and keeps
 * the chosen index in a static that outlives the dialog. OnInitDialog builds the list through
 * CreateList, which selects the last choice in it. A choice comes back by two ways: an activate
 * message from the list ends the dialog with 1, and a saving DoDataExchange reads the list's
 * selection.
 */
#include "CSelectSmiliesDialog.h"

#include <algorithm>

#include "CSmileyListCtrl.h"
#include "CSmileySet.h"
#include "MsgText.h"
#include "MsgWindowMessages.h"
#include "SmileyMetrics.h"

int CSelectSmiliesDialog::s_lastChosen = 0;

CSelectSmiliesDialog::CSelectSmiliesDialog(HWND parent, bool compact)
    : CAppModalDialog(parent, IDD_MSG_TABWINDOW, IDR_MSG_SMILEYS_SOFTKEYS, 0), m_compact(compact)
{
}

CSelectSmiliesDialog::~CSelectSmiliesDialog() { DeleteLists(); }

// CreateList starts with this call, so at most one of the two pointers is set afterwards. Nulling
// them lets the destructor repeat the call without a second delete.
void CSelectSmiliesDialog::DeleteLists()
{
    delete m_grid;
    m_grid = nullptr;
    delete m_compactList;
    m_compactList = nullptr;
}

HWND CSelectSmiliesDialog::GetListWindow() const
{
    if (m_compactList)
        return *m_compactList;
    if (m_grid)
        return *m_grid;
    return nullptr;
}

int CSelectSmiliesDialog::GetSelection() const
{
    if (m_compactList)
        return m_compactList->GetSelectImage();
    if (m_grid)
        return m_grid->GetSelectImage();
    return -1;
}

void CSelectSmiliesDialog::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();
    CreateList();
}

void CSelectSmiliesDialog::CreateList()
{
    DeleteLists();
    RECT client{};
    GetClientRect(m_hDlg, &client);
    if (m_compact) {
        m_compactList = new CSmileyFloatListCtrl(m_hDlg);
        m_compactList->Create(WS_VISIBLE, client);
        SetFocus(*m_compactList);
        // The list's answer replaces the stored index, so that s_lastChosen follows what the list
        // selected.
        s_lastChosen = m_compactList->SetSelectImage(s_lastChosen);
        return;
    }
    CSmileySet* set = SmileyMetrics::CurrentSet();
    const int count = set ? set->Count() : 0;
    int width = 0;
    int height = 0;
    // Width and height grow separately: smileys of 20x16 and 16x24 give cells of 20x24. An empty
    // or absent set leaves 0x0.
    for (int i = 0; i < count; ++i) {
        width = std::max(width, set->At(i)->GetWidth());
        height = std::max(height, set->At(i)->GetHeight());
    }
    m_grid = new CSmileyListCtrl(m_hDlg, count, width, height);
    m_grid->Create(WS_VISIBLE, client);
    SetFocus(*m_grid);
    s_lastChosen = m_grid->SetSelectImage(s_lastChosen);
}

INT_PTR CSelectSmiliesDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The sender's window comes in wParam and the smiley's index in lParam. The test against 0
    // matters before a list exists, when GetListWindow answers null and would match a null wParam.
    if (message == WM_LISTIMAGE_ACTIVATE && reinterpret_cast<HWND>(wParam) == GetListWindow() && wParam != 0) {
        s_lastChosen = static_cast<int>(lParam);
        EndDialog(1);
        return 1;
    }
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

int CSelectSmiliesDialog::DoDataExchange(int save)
{
    // Without a list GetSelection answers -1, and that is stored.
    if (save)
        s_lastChosen = GetSelection();
    return CAppModalDialog::DoDataExchange(save);
}

void CSelectSmiliesDialog::OnChangeWindowSize()
{
    RECT client{};
    GetClientRect(m_hDlg, &client);
    if (m_compactList)
        m_compactList->MoveAndResize(client);
    else if (m_grid)
        m_grid->MoveAndResize(client);
}

int CSelectSmiliesDialog::GetSoftKeyCap(int key, CJuxString& caption)
{
    if (key == 0) {
        caption = MsgText(208, u"OK");
        return 1;
    }
    if (key == 1) {
        caption = MsgText(209, u"Cancel");
        return 1;
    }
    return 0;
}
