// The smiley picker: a modal dialog showing the whole current set as a grid
// of equal cells or, in compact mode, as a flow of cells each the size of
// its smiley. DoModal answers 1 when a smiley was chosen; LastChosen() is
// its index and stays from one opening to the next. GUI thread only.
#pragma once

#include "CAppModalDialog.h"

class CSmileyListCtrl;
class CSmileyFloatListCtrl;

class CSelectSmiliesDialog : public CAppModalDialog {
public:
    CSelectSmiliesDialog(HWND parent, bool compact);
    ~CSelectSmiliesDialog() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int DoDataExchange(int save) override;
    void OnInitDialog() override;
    void OnChangeWindowSize() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;

    static int LastChosen() { return s_lastChosen; }
    static void SetLastChosen(int index) { s_lastChosen = index; }
    // The list control in use, for the tests.
    HWND GetListWindow() const;
    bool IsCompact() const { return m_compact; }

private:
    void CreateList();
    void DeleteLists();
    int GetSelection() const;

    CSmileyListCtrl* m_grid = nullptr;
    CSmileyFloatListCtrl* m_compactList = nullptr;
    bool m_compact;
    static int s_lastChosen;
};
