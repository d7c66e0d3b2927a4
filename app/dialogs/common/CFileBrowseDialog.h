// The program's file open and save dialog, made for a small touch screen: a
// folder drop-down list with an "up" button, the folder's sub-folders and
// files (list or details view), a name field and a filter list. The left
// soft key opens a folder, opens a file or saves; the right key is a menu.
// Save asks before it replaces an existing file.
//
// The last chosen path, "Show All Files" and the view are kept for the next
// opening within the run; the next dialog starts in the last path's folder.
// GUI thread only.
#pragma once

#include <string>

#include "CAppModalDialog.h"

class CFileBrowseDialog : public CAppModalDialog {
public:
    static constexpr int kListView = 0;
    static constexpr int kDetailsView = 1;

    // filters: patterns each ended by ';' ("*.ini;"); open true to open a
    // file, false to save one.
    CFileBrowseDialog(HWND parent, const WCHAR* filters, bool open);
    ~CFileBrowseDialog() override;

    // The chosen path (folder + name) after DoModal returned 1; also where
    // the next dialog starts.
    static CJuxString GetResultPath();
    static void SetResultPath(const CJuxString& path);
    static bool GetShowAllFiles();
    static int GetView();

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitDialog() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;

    const std::u16string& GetCurrentFolder() const { return m_folder; }
    int GetFolderCount() const { return m_folderCount; }
    int GetSelectedRow() const { return m_selected; }
    bool IsSaveKey() const { return m_saveKey; }
    // A command of the soft keys or the menu.
    void RunCommand(int command);

private:
    HWND Control(int id) const { return GetDlgItem(m_hDlg, id); }
    HMENU Menu() const;
    void FillList();
    void RebuildFolderList();
    void AfterFolderChange();
    void EnterFolder(const std::u16string& name);
    void UpOneLevel();
    void OpenOrSave();
    void Save();
    void OnItemChanged(const NMLISTVIEW& change);
    void SetSaveKey(bool save);
    void SetViewStyle();
    std::u16string RowName(int row) const;
    std::u16string SelectedFilter() const;

    std::u16string m_filters;
    bool m_open;
    bool m_saveKey = false;
    int m_folderCount = -1;
    int m_selected = -1;
    std::u16string m_folder = u"/";
    std::u16string m_mask;
};
