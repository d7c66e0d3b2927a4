// What the tree items need of the control that owns them: the stores their
// open state goes to, the pending (unread) messages and the drawing services.
#pragma once

#include <windows.h>

#include "CJuxString.h"

class CMenuInfo;
class CCLItem;

class IClItemHost {
public:
    virtual void StoreStatusGroupOpen(int index, bool open) = 0;
    virtual void StoreGroupOpen(int group, bool open) = 0;
    virtual void StoreAccountOpen(int account, bool open) = 0;

    virtual int GetPendingImage(int contact) = 0;
    virtual bool HasUnreadInGroup(int group) = 0;
    virtual bool HasUnreadForAccount(int account) = 0;
    virtual bool BlinkVisible() = 0;  // whether blinking pictures are shown now
    virtual bool StatusOnly() = 0;
    // Asks the account for the contact's status without waiting; the answer
    // reaches the contact's items later.
    virtual void RequestContactStatus(int account, int contact) = 0;

    virtual COLORREF GetColor(int entry) = 0;
    virtual void DrawImage(int index, HDC dc, int left, int top, int right, int bottom) = 0;

    virtual void FillMenu(const CCLItem& item, CMenuInfo& menu) = 0;
    virtual void ShowMenu(const CCLItem& item, HWND window, int x, int y) = 0;
    virtual void OpenChat(int contact) = 0;

protected:
    ~IClItemHost() = default;
};
