// Base of every modal dialog: runs a dialog template from any module's
// resources as a full-screen shell dialog with a Done button and a soft-key
// menu bar, paints double-buffered like CWnd, fills its controls when it
// opens (DoDataExchange(0)) and stores them when confirmed (DoDataExchange(1)).
//
// Used on the GUI thread only. The owner creates the object, calls DoModal
// and destroys the object after DoModal returns; between WM_INITDIALOG and
// the close the dialog window and its menu bar belong to the object.
#pragma once

#include <windows.h>

#include "CJuxString.h"
#include "JuxWindowMessages.h"

#include <aygshell.h>

class CJuxModalDialog {
public:
    // menuBarFlag non-zero: menuId names a menu-bar resource of the shell;
    // 0: a plain menu resource whose top items become the soft keys.
    CJuxModalDialog(HINSTANCE instance, HWND parent, int dialogId, int menuId, int menuBarFlag);
    CJuxModalDialog(const CJuxModalDialog& other) = default;
    CJuxModalDialog& operator=(const CJuxModalDialog& other) = default;

    // Runs the dialog; returns the code it was closed with, -1 when the
    // template is missing or the dialog could not be made.
    int DoModal();

    // Handlers, in the order every deriving module shares.
    virtual INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // 0 fills the controls, 1 stores them; 0 from storing keeps the dialog open.
    virtual int DoDataExchange(int save);
    virtual void OnInitDialog();
    virtual void OnPaint(HDC dc);
    virtual void OnChangeWindowSize();
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    // Default relabels the soft keys.
    virtual void OnLangChange();
    // IDOK first stores the controls and stays open (result 0) when that
    // fails; every other code closes at once. Non-zero when closed.
    virtual int EndDialog(int code);
    // Caption of soft key 0 (left) or 1 (right); 0 when there is none.
    virtual int GetSoftKeyCap(int key, CJuxString& caption);
    virtual HBRUSH GetBkBrush();
    virtual ~CJuxModalDialog();

    HWND GetHwnd() const { return m_hDlg; }
    HWND GetMenuBar() const { return m_hMenuBar; }

protected:
    static INT_PTR sDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Labels the soft keys: GetSoftKeyCap's text, or "???" without one.
    void SetSoftKeys();
    // The client area down to the soft-key bar, which is a window of its own
    // and lies over the bottom of a full-screen dialog.
    RECT ClientAboveSoftKeys() const;

    HWND m_hParent;
    HWND m_hDlg = nullptr;
    int m_menuBarFlag;
    HWND m_hMenuBar = nullptr;
    HINSTANCE m_hInstance;
    int m_dialogId;
    int m_menuId;
    SHACTIVATEINFO m_activateInfo{};

private:
    void CreateMenuBar();
};
