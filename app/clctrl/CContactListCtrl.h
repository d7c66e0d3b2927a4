// The contact list on screen: both trees (simple and group mode), the current
// item, keys, stylus, the blink timer, the pending (unread) messages, and the
// handling of the account and contact-list events on the queue "CLCtrl".
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include <windows.h>

#include "CCLAccountItem.h"
#include "CCLContactItem.h"
#include "CCLGroupItem.h"
#include "CCLRootItem.h"
#include "CCLStatusGroupItem.h"
#include "CContactList.h"
#include "CEventsClient.h"
#include "CJuxCriticalSection.h"
#include "CMenuInfo.h"
#include "ClHeldEvents.h"
#include "ContactStatusInbox.h"
#include "IClItemHost.h"
#include "IClOptions.h"
#include "CPendingMessages.h"

class CContactList;
class CProtocolsManager;
class CSettingsManager;
class CImageService;
class IMessageWindow;
struct ChatMessageItem;
class IClAlerts;
class IClDialogs;
struct ColorScheme;
namespace Services {
class CServicesManager;
}

#define WM_CL_CHAT_ITEM (WM_USER + 7)
// Posted by the "CLCtrl" thread: re-lay out (wParam 1) and repaint on the GUI thread;
// wParam 2 repaints only the row of the contact lParam.
#define WM_CL_REFRESH (WM_USER + 30)
// Posted when accounts answered status requests of the control.
#define WM_CL_STATUS_ANSWERS (WM_USER + 31)

// Whatever the control uses of the program; null members are services that
// are not there.
struct ContactListCtrlServices {
    Services::CServicesManager* services = nullptr;
    CSettingsManager* settings = nullptr;
    CContactList* list = nullptr;
    CProtocolsManager* protocols = nullptr;
    CImageService* images = nullptr;
    const ColorScheme* colors = nullptr;  // null: the appearance manager's scheme
    IMessageWindow* messages = nullptr;
    IClAlerts* alerts = nullptr;
    IClDialogs* dialogs = nullptr;
};

class CContactListCtrl : public CEventsClient, public IClItemHost, public IClOptions {
public:
    explicit CContactListCtrl(const ContactListCtrlServices& deps);
    virtual ~CContactListCtrl();
    CContactListCtrl(const CContactListCtrl&) = delete;
    CContactListCtrl& operator=(const CContactListCtrl&) = delete;

    static CContactListCtrl* Instance();

    bool Create(DWORD style, const RECT& rect, HWND parent);
    HWND GetHwnd() const { return m_hwnd; }
    int GetQueueId() const { return m_queueId; }
    void SetMessageWindow(IMessageWindow* messages) { m_deps.messages = messages; }
    // Start-up makes the control before the contact-list service and the
    // protocols manager; it hands them over before "Loaded" is sent.
    void SetListServices(CContactList* list, CProtocolsManager* protocols)
    {
        m_deps.list = list;
        m_deps.protocols = protocols;
    }

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override;

    void SetMode(int mode) override;
    void SetOnlineOnly(bool onlineOnly) override;
    void SetColumns(int count) override;
    int GetMode() const override { return m_mode; }
    void FillCurrentItemMenu(CMenuInfo& menu);
    void Refresh(bool relayout);
    // Repaints the row of a contact in the shown tree, which kept its place.
    void RefreshRow(int contact);
    // Asks for a refresh (or a row's) once the messages waiting now are done:
    // however many come, one relayout and one paint (WM_CL_REFRESH).
    void RefreshLater(bool relayout);
    void RefreshRowLater(int contact);
    // The refreshes asked for from other threads or for later. One that
    // comes sooner than RefreshIntervalMs after the last waits for a timer
    // (a flood of changes repaints a few times a second, not continuously).
    void OnRefreshMessage();
    static constexpr UINT_PTR RefreshTimerId = 2;
    static inline std::atomic<int> RefreshIntervalMs{50};
    void UpdateScrollBar();
    void SetCurrentItem(CCLItem* item);
    CCLItem* GetCurrentItem() const { return m_current; }
    void MoveUp();
    void MoveDown();
    void MoveLeft();
    void MoveRight();
    int GetRememberedColumn() const { return m_rememberedColumn; }

    CCLStatusGroupItem* FindStatusGroup(int index);
    bool FindAccountItem(int account, CCLAccountItem*& accountItem);
    bool FindGroupItem(int group, int account, CCLAccountItem*& accountItem, CCLGroupItem*& groupItem);
    bool FindGroupItemById(int group, CCLAccountItem*& accountItem, CCLGroupItem*& groupItem);
    bool FindContactItem(int contact, CCLAccountItem*& accountItem, CCLGroupItem*& groupItem,
                         CCLContactItem*& contactItem);
    // Where the list keeps a contact, asked before the tree lock is taken:
    // that lock is never held while waiting for the list's.
    struct ContactPlace {
        int account = 0;
        int group = 0;
    };
    ContactPlace PlaceOf(int contact);
    bool FindContactItem(const ContactPlace& place, int contact, CCLAccountItem*& accountItem,
                         CCLGroupItem*& groupItem, CCLContactItem*& contactItem);
    bool FindSimpleContactItem(int contact, CCLStatusGroupItem*& statusGroup, CCLContactItem*& contactItem);

    // The contact's status as the control shows it, false while no status is
    // known yet (it is then asked for, and a chat with the contact is updated
    // when it comes). Never waits for an account; on the GUI thread.
    bool GetShownStatus(int contact, ContactStatus& status);

    // Most strangers' contacts (let through by the screening, in no group)
    // kept in the list; beyond it the oldest whose chat the user never saw
    // go, with their messages and history files, and the user is told how
    // many once the flood is over.
    static constexpr size_t MaxStrangers = CContactList::MaxStrangers;
    static constexpr DWORD StrangersDroppedNoticeMs = 3000;

    // Pending messages.
    int GetPendingImage(int contact) override;
    int MarkRead(int contact);
    // In the background: a new tab that leaves the current one shown.
    void OpenChatWithPending(int contact, bool background = false);
    void OnNotificationAction(int serial, bool open);
    // The user answered a request (an authorization request) that arrived as
    // a message shown with image: its unread notices become read.
    void OnRequestAnswered(int contact, int image);
    bool HasUnreadInGroup(int group) override;
    bool HasUnreadForAccount(int account) override;
    bool HasAnyUnread();
    // The waiting messages kept whole (the newest few of each contact),
    // oldest first.
    std::vector<PendingEntry> GetPending();
    // The contact's waiting messages, read or not, and the unread ones.
    int GetPendingCount(int contact);
    int GetUnreadCount(int contact);

    // Menus: the move-to-group entries and the command of a chosen menu item.
    void FillMoveToGroupMenu(int account, int excludedGroup, CJuxArray<CMenuItemInfo>& menu, int& nextId);
    static int FirstAutoId(const CCLItem& item, const CMenuInfo& menu);
    void RunMenuCommand(CCLItem::Kind kind, int id, const CMenuInfo& menu, DWORD command, int firstAutoId);

    // The tree lock, for readers outside the control (tests, the main window).
    CJuxCriticalSection& TreeLock() { return m_lock; }
    CCLRootItem* GetRoot(int mode) const { return mode == 0 ? m_simpleRoot : m_groupRoot; }
    BYTE GetBlinkPhase() const { return m_blink; }

    IClDialogs* Dialogs() const { return m_deps.dialogs; }
    IMessageWindow* Messages() const { return m_deps.messages; }
    CProtocolsManager* Protocols() const { return m_deps.protocols; }
    CContactList* List() const { return m_deps.list; }
    // Shows the menu of the current item at (x, y), screen coordinates.
    void ShowCurrentItemMenu(HWND window, int x, int y);

    static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Item kind and id packed into a menu item's param.
    static INT_PTR PackRef(CCLItem::Kind kind, int id);
    static bool UnpackRef(INT_PTR ref, CCLItem::Kind& kind, int& id);
    // The item a menu was built for, found again under the tree lock.
    CCLItem* FindByRef(CCLItem::Kind kind, int id);

    // IClItemHost
    void StoreStatusGroupOpen(int index, bool open) override;
    void StoreGroupOpen(int group, bool open) override;
    void StoreAccountOpen(int account, bool open) override;
    bool BlinkVisible() override;
    bool StatusOnly() override;
    void RequestContactStatus(int account, int contact) override;
    // Puts the statuses the accounts answered into the items still waiting.
    void OnStatusAnswers();
    COLORREF GetColor(int entry) override;
    void DrawImage(int index, HDC dc, int left, int top, int right, int bottom) override;
    void FillMenu(const CCLItem& item, CMenuInfo& menu) override;
    void ShowMenu(const CCLItem& item, HWND window, int x, int y) override;
    void OpenChat(int contact) override { OpenChatWithPending(contact); }

private:
    bool OnGuiThread() const;
    bool ReadByte(const char16_t* key, BYTE& value);
    void OnLoaded();
    void OnAccountEvent(const CJuxString& name, int account, CEventArg* second);
    void OnListEvent(const CJuxString& name, int id, CEventArg* second);
    void HandleListEvent(const CJuxString& name, int id, CEventArg* second);
    void HandleHeldEvents();
    void OnAccountAdded(int account);
    void OnAccountDeleted(int account);
    void OnGroupAdded(int group);
    // account: the group's, as the list gave it while it still had the group.
    void OnGroupDelete(int group, int account);
    void OnContactAdded(int contact, int group);
    void ShowAddedContact(int contact, int group, int account, const CJuxString& alias);
    // place: where the list kept the contact before it freed it.
    void OnContactDelete(int contact, const ContactPlace& place);
    // A stranger's contact was added: the oldest of them that nobody looks
    // at go while there are more than MaxStrangers.
    void KeepStrangersBounded(int newest);
    void DropStranger(int contact);
    // Tells the strangers dropped, once none went for a while; GUI thread.
    void TellDroppedStrangers();
    void OnContactStatus(int contact, const ContactStatus& status);
    void OnMessageReceived(int contact, CEventArg* second);
    void OnMessageSent(CEventArg* second);
    void PostChatItem(int contact, ChatMessageItem* item);
    void ApplyReadState(int contact);
    // Writes the contact's messages that an earlier write left out of the
    // history, oldest first; false while one of them still cannot be written.
    bool SaveUnwrittenHistory(int contact);
    void DropPendingOf(int contact, int account);
    // Drops the pending messages of contacts that left with "Contact delete"
    // and that the service no longer knows (the control's thread, asked by
    // the timer with SweepEvent).
    void SweepLeaving();
    static constexpr const char16_t* SweepEvent = u"Sweep leaving";
    std::atomic<bool> m_sweepPosted{false};
    void ForgetCurrentUnder(CCLItem* item);
    void SelectAfterRemoval(CCLItem* item);
    CJuxString Alias(int id);
    bool Relayout();

    void OnKey(UINT key);
    void OnChar(WPARAM ch);
    void OnTimer();
    void OnVScroll(WPARAM wParam);
    void OnStylusDown(int x, int y);
    void OnStylusMove(WPARAM flags, int y);
    void OnStylusUp(int x, int y);
    void OnDoubleTap(int x, int y);
    // Headers answer through the function; a contact opens its chat.
    bool ActOnCurrent(const std::function<bool(CCLItem&)>& header);
    void OnPaint();
    void OnChatItem(int contact, ChatMessageItem* item);
    int ScrollPos();
    void ScrollTo(int position);
    CCLItem* HitTestAt(int x, int y);

    void FillAccountMenu(const CCLAccountItem& item, CMenuInfo& menu);
    void FillGroupMenu(const CCLGroupItem& item, CMenuInfo& menu);
    void FillContactMenu(const CCLContactItem& item, CMenuInfo& menu);
    CJuxString MenuText(int id, const char16_t* fallback);
    void TrackMenu(CCLItem::Kind kind, int id, int firstAutoId, const CMenuInfo& menu, HWND window, int x, int y);

    ContactListCtrlServices m_deps;
    HWND m_hwnd = nullptr;
    DWORD m_guiThread = 0;
    std::shared_ptr<ContactStatusInbox> m_statusAnswers;
    // Refreshes asked for from other threads: at most one message waits,
    // and it does what they asked together (one row, or the whole list).
    std::atomic<bool> m_refreshPosted{false};
    std::atomic<int> m_refreshRow{0};
    std::atomic<bool> m_refreshWhole{false};
    std::atomic<bool> m_refreshRelayout{false};
    DWORD m_lastRefresh = 0;
    bool m_refreshTimer = false;
    int m_clientId = 0;
    int m_eventId = 0;
    int m_queueId = 0;
    int m_loadedSubscription = 0;
    int m_subscriptions[15] = {};
    CJuxCriticalSection m_lock;
    std::atomic<BYTE> m_layout{1};
    // List events of a transaction, handled at its end.
    ClHeldEvents m_held;
    std::atomic<int> m_mode{1};
    std::atomic<BYTE> m_onlineOnly{OnlineOnlyDefault};
    CCLRootItem* m_simpleRoot = nullptr;
    CCLRootItem* m_groupRoot = nullptr;
    CCLItem* m_current = nullptr;
    CPendingMessages m_pending;
    // Contacts with pending messages whose items went, and since when.
    std::map<int, DWORD> m_leaving;
    // Strangers' contacts shown and not seen yet, oldest (lowest id) first.
    std::set<int> m_strangers;
    // Strangers dropped whose "Contact delete" has not come yet.
    std::set<int> m_dropping;
    std::atomic<int> m_droppedStrangers{0};
    std::atomic<DWORD> m_lastStrangerDrop{0};
    std::atomic<BYTE> m_blink{1};
    UINT_PTR m_timerId = 0;
    AccountStyle m_accountTemplate;
    ItemStyle m_statusGroupStyle;
    ItemStyle m_groupStyle;
    int m_columns = 2;
    int m_pressX = 0;
    int m_lastY = 0;
    int m_pressY = 0;
    BYTE m_stylusDown = 0;
    BYTE m_menuShown = 0;
    int m_rememberedColumn = 0;
};
