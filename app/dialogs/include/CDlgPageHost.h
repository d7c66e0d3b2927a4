// One page of a tabbed dialog: the page window made from its module's dialog
// template, and the page's exchange and command callbacks. The page window's
// messages reach the command callback; its controls are painted over the
// skin background. Owned by the tabbed dialog; GUI thread only.
#pragma once

#include <windows.h>

#include "DlgPageInfo.h"

class CDlgPageHost {
public:
    CDlgPageHost(HWND tabDialog, const DlgPageInfo& info);
    CDlgPageHost(const CDlgPageHost&) = delete;
    CDlgPageHost& operator=(const CDlgPageHost&) = delete;

    // The page window's procedure, by message.
    virtual INT_PTR DialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    virtual ~CDlgPageHost();

    // Makes the page window from the template, hidden; false when the module
    // has no such template or the window could not be made.
    bool Create();
    void Destroy();

    HWND Page() const { return m_page; }
    DlgPageExchangeProc Exchange() const { return m_exchange; }

private:
    static INT_PTR sPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    int Command(int id, int code, LPARAM data);

    HWND m_tabDialog;
    HWND m_page = nullptr;
    HINSTANCE m_module;
    int m_dialogId;
    DlgPageExchangeProc m_exchange;
    DlgPageCommandProc m_command;
};
