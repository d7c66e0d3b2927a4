// What the contact-list control needs of the tabbed message window and the
// history: the control holds a pointer to this, null while there is no
// message window. Every call is made on the GUI thread.
#pragma once

#include <windows.h>

#include "CJuxString.h"

struct ChatMessageItem {
    int kind = 0;  // 0 incoming, 1 outgoing, 2 info line, 3 separator
    int messageId = 0;
    int image = 0;
    CJuxString sender;
    CJuxString timeText;
    CJuxString text;
};

class IMessageWindow {
public:
    virtual bool HasChat(int contact) = 0;
    virtual int GetCurrentContact() = 0;
    // Whether the window is visible and the foreground window.
    virtual bool IsInFront() = 0;
    virtual void OpenChat(int contact, int pendingCount) = 0;
    virtual int AddChatItem(int contact, const ChatMessageItem& item) = 0;
    virtual void UpdateChat(int contact, bool iconOnly, bool stopBlinking) = 0;
    virtual void CloseChat(int contact) = 0;
    virtual void SetMessageAck(int contact, int messageId, int image) = 0;
    virtual CJuxString GetOwnName() = 0;
    virtual void SaveHistoryMessage(int contact, int direction, unsigned unixTime, const CJuxString& text) = 0;
    virtual void ShowHistory(HWND parent, int contact) = 0;

protected:
    ~IMessageWindow() = default;
};
