// What the contact-list control needs of the tabbed message window and the
// history: the control holds a pointer to this, null while there is no
// message window. Calls are made on the GUI thread, except HasChat,
// GetCurrentContact, IsInFront, IsShown, GetOwnName, SaveHistoryMessage and
// DeleteHistory, which the control's event thread makes too.
#pragma once

#include <windows.h>

#include "CJuxString.h"
#include "ChatMessageItem.h"

class IMessageWindow {
public:
    virtual bool HasChat(int contact) = 0;
    virtual int GetCurrentContact() = 0;
    // Whether the window is visible and the foreground window.
    virtual bool IsInFront() = 0;
    // pendingCount: the newest saved messages that wait to be seen; the chat
    // shows them after the rest of the history. Answers how many of them it
    // has (fewer when the history lost some; all when the chat was open).
    virtual int OpenChat(int contact, int pendingCount) = 0;
    // Whether the window is on screen (front or not); any thread.
    virtual bool IsShown() { return false; }
    // A tab for the contact that leaves the current tab and the focus alone.
    virtual int OpenChatInBackground(int contact, int pendingCount) { return OpenChat(contact, pendingCount); }
    virtual int AddChatItem(int contact, const ChatMessageItem& item) = 0;
    virtual void UpdateChat(int contact, bool iconOnly, bool stopBlinking) = 0;
    virtual void CloseChat(int contact) = 0;
    virtual void SetMessageAck(int contact, int messageId, int image) = 0;
    virtual CJuxString GetOwnName() = 0;
    // Whether the message is now in the contact's history (false when it
    // could not be saved or saving is off: a chat then keeps it itself).
    virtual bool SaveHistoryMessage(int contact, int direction, unsigned unixTime, const CJuxString& text) = 0;
    // Deletes the contact's history file; whether there was one.
    virtual bool DeleteHistory(int) { return false; }
    virtual void ShowHistory(HWND parent, int contact) = 0;

protected:
    ~IMessageWindow() = default;
};
