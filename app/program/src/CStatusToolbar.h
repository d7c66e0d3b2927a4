// The status toolbar at the bottom of the main window: one button for the
// summary of all accounts (account 0, with its status text) and one per
// account (its status pictures only), each button's data its account number.
//
// Threads: the GUI client updates buttons and the status map from the GUI
// queue's thread through messages sent to the toolbar; painting reads the
// map on the GUI thread. The map is guarded by its own lock, held only for
// one read or write. Once closing, the GUI client's sends are dropped, so the
// GUI thread may wait for the GUI queue to stop.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include <windows.h>

#include <commctrl.h>

#include "AccountStatusInfo.h"

struct NMTBCUSTOMDRAW;

class CStatusToolbar {
public:
    // Creates the toolbar window at the bottom of parent.
    HWND Create(HWND parent);
    HWND Handle() const { return m_toolbar; }
    // The toolbar window is gone (with the main window).
    void Forget();
    void SetClosing() { m_closing = true; }

    // GUI queue thread.
    void UpdateStatusButton(int account, const AccountStatusInfo& info);
    void RemoveStatusButton(int account);

    // Copy of an account's stored status; false when there is none.
    bool GetStatus(int account, AccountStatusInfo& out);
    // Account number of the button with that command; false when none.
    bool AccountOfCommand(int command, int* account);
    // WM_NOTIFY NM_CUSTOMDRAW from the toolbar.
    LRESULT OnCustomDraw(NMTBCUSTOMDRAW* draw);

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_toolbar = nullptr;
    HIMAGELIST m_images = nullptr;
    std::atomic<bool> m_closing{false};
    std::mutex m_lock;
    std::map<int, AccountStatusInfo> m_statuses;
};
