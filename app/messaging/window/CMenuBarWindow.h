// A modeless dialog window made from a dialog template of a module, with an
// optional soft-key menu bar and double-buffered painting. The message
// window and its chat pages derive from it.
//
// GUI thread only. The object owns its window: destroying the object
// destroys the window.
#pragma once

#include <windows.h>

#include <aygshell.h>

#include "CJuxString.h"

class CMenuBarWindow {
public:
    // menuId -1: no menu bar.
    CMenuBarWindow(HINSTANCE instance, HWND parent, int dialogId, int menuId);
    CMenuBarWindow(const CMenuBarWindow&) = delete;
    CMenuBarWindow& operator=(const CMenuBarWindow&) = delete;

    virtual ~CMenuBarWindow();

protected:
    virtual void OnInitDialog();
    virtual void OnPaint(HDC dc);
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    virtual void OnChangeWindowSize();
    virtual void OnDestroy();

public:
    virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual void OnLangChange();
    // Caption of soft key 0 (left) or 1 (right); false when there is none.
    virtual bool GetSoftKeyCap(int key, CJuxString& text);
    virtual HBRUSH GetBkBrush();

public:
    // Makes the window from the template; its handle, 0 on failure.
    HWND Create();
    // Shows or hides the window and its menu bar.
    void Show(bool show);
    void UpdateSoftKeys();

    HWND GetHwnd() const { return m_hwnd; }
    HWND GetMenuBar() const { return m_menuBar; }
    HWND GetParent() const { return m_parent; }
    HINSTANCE GetInstance() const { return m_instance; }
    operator HWND() const { return m_hwnd; }

protected:
    static INT_PTR StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintBuffered();

    HINSTANCE m_instance;
    HWND m_parent;
    HWND m_hwnd = nullptr;
    HWND m_menuBar = nullptr;
    int m_dialogId;
    int m_menuId;
    SHACTIVATEINFO m_activateInfo{};
};
