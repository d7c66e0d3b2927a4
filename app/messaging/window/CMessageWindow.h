// The program's one tabbed message window: a chat page per open
// conversation keyed by contact id, the bottom toolbar with the smilies bar,
// the soft-key menu, the settings record with the four fonts, and the
// animation manager of every smiley on screen.
//
// Threads: the window, its pages and the operations below run on the GUI
// thread, except the queries that the contact-list control makes from its
// event thread (HasChat, GetCurrentContact, IsInFront, GetOwnName,
// SaveHistoryMessage): they read a copy kept under a lock.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "CTabWindow.h"
#include "CMenuInfo.h"
#include "ChatLogOptions.h"
#include "ChatMessageItem.h"
#include "IMessageWindow.h"
#include "IMsgSettingsOwner.h"

class CAnimationManager;
class CChatPage;
class CContactList;
class CMsgToolbar;
class CMsgWindowSettings;
class CProtocolsManager;
class CSettingsManager;
class CSoundsManager;
struct ContactStatus;
namespace Services {
class CServicesManager;
}

// What the window uses of the program; empty members do nothing.
struct MessageWindowServices {
    // For the history files; the program folder with its trailing '/'.
    Services::CServicesManager* services = nullptr;
    CJuxString programDir;
    CSettingsManager* settings = nullptr;
    std::function<CContactList*()> contactList;
    std::function<CProtocolsManager*()> protocols;
    std::function<CSoundsManager*()> sounds;
    // The contact's status as the contact-list control shows it; false while
    // none is known. Never waits for an account.
    std::function<bool(int contact, ContactStatus& status)> shownStatus;
    // The contact-list control's unread messages.
    std::function<int(int contact)> pendingImage;
    std::function<void(int contact)> markRead;
    // The message-window settings sheet, when the program has one.
    std::function<void(HWND parent, CMsgWindowSettings* settings)> showSettings;
    // Tells the user a warning (a damaged history file moved aside); any thread.
    std::function<void(const CJuxString& text)> warn;
};

class CMessageWindow : public CTabWindow, public IMessageWindow, public IMsgSettingsOwner {
public:
    // Menu commands.
    enum Command : int {
        CmdSend = 2000,
        CmdSmilies = 2001,
        CmdDetails = 2002,
        CmdHistory = 2003,
        CmdSettings = 2004,
        CmdClear = 2005,
        CmdCloseTab = 2006,
        CmdMinimize = 2007,
        CmdCloseAll = 2008,
        CmdFirstReply = 2020,
        CmdFirstAuto = 2100,
    };

    CMessageWindow(HWND parent, MessageWindowServices services);
    ~CMessageWindow() override;

    // Makes the window, hidden whatever the frame template says.
    HWND Create();

    // IMessageWindow
    bool HasChat(int contact) override;
    int GetCurrentContact() override;
    bool IsInFront() override;
    int OpenChat(int contact, int pendingCount) override;
    bool IsShown() override { return m_visible.load(); }
    int OpenChatInBackground(int contact, int pendingCount) override;
    int AddChatItem(int contact, const ChatMessageItem& item) override;
    void UpdateChat(int contact, bool iconOnly, bool stopBlinking) override;
    void CloseChat(int contact) override;
    void SetMessageAck(int contact, int messageId, int picture) override;
    CJuxString GetOwnName() override;
    bool SaveHistoryMessage(int contact, int direction, unsigned unixTime, const CJuxString& text) override;
    bool DeleteHistory(int contact) override;
    void ShowHistory(HWND parent, int contact) override;

    // IMsgSettingsOwner
    void ApplySettings(int kind) override;
    HWND GetVolumeScrollWindow() override { return m_hwnd; }

    void CloseAll();
    void Send();
    void ShowMenu();
    void FillMenu(CMenuInfo& menu);
    void ShowSmilies();
    void LeftKeyAction();
    void InsertSmiley(int index);
    // Focus to the window's tab stop before (the strip) or after (the
    // toolbar) the pages.
    void MoveFocusOutOfPage(bool backwards);

    CMsgWindowSettings* GetSettings() const { return m_settings.get(); }
    const ChatLogOptions* GetLogOptions() const { return &m_logOptions; }
    CMsgToolbar* GetToolbar() const { return m_toolbar.get(); }
    CChatPage* GetChatPage(int contact) const;
    int FindContactByPage(const CMenuBarWindow* page) const;

    void OnTabChanged() override;
    void OnCloseTab() override;
    int GetToolbarHeight() override;

protected:
    void OnInitDialog() override;
    void OnChangeWindowSize() override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLangChange() override;
    bool GetSoftKeyCap(int key, CJuxString& text) override;
    HBRUSH GetBkBrush() override;

private:
    int ContactAccount(int contact);
    // From the contact-list control's copy; never waits for an account.
    bool FetchStatus(int contact, ContactStatus& status);
    CJuxString ContactAlias(int contact);
    // The chat's start from the history: the newest messages, a separator,
    // then the `waiting` newest ones, which the user has not seen yet; how
    // many of those it found.
    int LoadRecentHistory(int contact, int waiting);
    // The tab blinks while it is not in front and the contact has unread messages.
    void BlinkIfUnseen(CChatPage* page, int contact);
    CChatPage* AddChatPage(int contact, bool makeCurrent);
    void UpdateToolbar();
    void FillLogOptions();
    void SetTitle();
    void PublishState();
    void RunMenuCommand(UINT command, const CMenuInfo& menu, int contact);
    void SayNotSent(CChatPage* page);

    MessageWindowServices m_services;
    std::map<int, CChatPage*> m_contacts;
    std::unique_ptr<CMsgWindowSettings> m_settings;
    std::unique_ptr<CMsgToolbar> m_toolbar;
    std::unique_ptr<CAnimationManager> m_animation;
    ChatLogOptions m_logOptions;

    // What the contact-list control reads from its own thread.
    std::mutex m_stateLock;
    std::set<int> m_openContacts;
    int m_currentContact = 0;
    CJuxString m_ownName;
    std::atomic<bool> m_visible{false};
    std::atomic<bool> m_active{false};
};
