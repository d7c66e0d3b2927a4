/*
 * Runs the contact list's two item trees, one of status groups and one of accounts, and stands
 * between them, the services and the window. Work on the trees is done under m_lock, while the
 * contact list service is asked for a contact's place before the lock is taken. Repaint requests
 * from other threads are gathered in flags and handled by one posted message on the window's
 * thread. Status answers come in through an inbox shared with the callbacks and are copied into
 * the items by OnStatusAnswers.
 */
#include "CContactListCtrl.h"

#include "CAppearanceManager.h"
#include "CContactList.h"
#include "CImageService.h"
#include "CItemEventArg.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ColorScheme.h"
#include "ContactListEvents.h"
#include "IMessageWindow.h"
#include "ServiceGuids.h"

namespace {

// Points to the control without owning it; the constructor sets it and the destructor clears it.
std::atomic<CContactListCtrl*> g_instance{nullptr};

}  // namespace

CContactListCtrl* CContactListCtrl::Instance() { return g_instance.load(); }

CContactListCtrl::CContactListCtrl(const ContactListCtrlServices& deps) : m_deps(deps)
{
    g_instance.store(this);
    if (Services::CServicesManager* services = m_deps.services) {
        m_clientId = services->RegisterClient(ContactListWindowGuid, this);
        m_eventId = services->RegisterEvent(ContactListWindowGuid, CJuxString(u"CL current item changed"));
        m_queueId = services->CreateQueue(this, CJuxString(u"CLCtrl"));
        m_loadedSubscription = services->Subscribe(CoreGuid, CJuxString(u"Loaded"), m_queueId);
    }
}

CContactListCtrl::~CContactListCtrl()
{
    if (m_hwnd && m_timerId)
        KillTimer(m_hwnd, 1);
    if (m_hwnd && m_refreshTimer)
        KillTimer(m_hwnd, RefreshTimerId);
    if (m_statusAnswers)
        m_statusAnswers->Close();
    if (Services::CServicesManager* services = m_deps.services) {
        // Taken down in the reverse order of the constructor: queue, event, then client.
        services->DestroyQueue(m_queueId);
        services->UnregisterEvent(m_eventId);
        services->UnregisterClient(m_clientId);
    }
    if (m_hwnd) {
        // Chat items still on their way are freed, not lost with the window.
        MSG msg;
        // Each of these messages carries a heap object in lParam, so they must be taken out before
        // the window goes. PeekMessage sees only the calling thread's messages, hence the thread
        // check.
        while (OnGuiThread() && PeekMessageW(&msg, m_hwnd, WM_CL_CHAT_ITEM, WM_CL_CHAT_ITEM, PM_REMOVE))
            delete reinterpret_cast<ChatMessageItem*>(msg.lParam);
        // DestroyWindow still sends messages to the window procedure; they now find no control
        // pointer in the user data.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
    {
        CJuxLock lock(m_lock);
        // m_current points into the trees deleted next.
        m_current = nullptr;
        delete m_simpleRoot;
        delete m_groupRoot;
        m_simpleRoot = m_groupRoot = nullptr;
        m_pending.Clear();
    }
    CContactListCtrl* self = this;
    // Clears the pointer only if it still names this control, so a newer instance stays
    // registered.
    g_instance.compare_exchange_strong(self, nullptr);
}

// Also false while there is no window, so callers need no check of their own for that.
bool CContactListCtrl::OnGuiThread() const
{
    return m_hwnd && GetWindowThreadProcessId(m_hwnd, nullptr) == GetCurrentThreadId();
}

// Leaves value untouched when the setting cannot be read, so a caller's default stands.
bool CContactListCtrl::ReadByte(const char16_t* key, BYTE& value)
{
    char byte = 0;
    if (!m_deps.settings || !m_deps.settings->ReadByte(GuiGuid, CJuxString(key), &byte))
        return false;
    value = static_cast<BYTE>(byte);
    return true;
}

CJuxString CContactListCtrl::Alias(int id)
{
    CJuxString alias;
    if (m_deps.list && !m_deps.list->GetString(id, CJuxString(ContactList::Keys::Alias), alias))
        alias = CJuxString();
    return alias;
}

// ---- options -------------------------------------------------------------

void CContactListCtrl::SetMode(int mode)
{
    {
        CJuxLock lock(m_lock);
        m_mode = mode;
        CCLRootItem* root = GetRoot(mode);
        // The old current item belongs to the other mode's tree, so the selection moves to the
        // first top-level item of the new one.
        SetCurrentItem(root ? root->firstChild : nullptr);
    }
    Refresh(true);
}

void CContactListCtrl::SetOnlineOnly(bool onlineOnly)
{
    m_onlineOnly = onlineOnly ? 1 : 0;
    {
        CJuxLock lock(m_lock);
        if (CCLStatusGroupItem* offline = FindStatusGroup(CCLStatusGroupItem::Offline))
            offline->SetVisible(!onlineOnly);
        for (CCLItem* account = m_groupRoot ? m_groupRoot->firstChild : nullptr; account; account = account->next) {
            for (CCLItem* g = account->firstChild; g; g = g->next) {
                auto* group = static_cast<CCLGroupItem*>(g);
                for (CCLItem* c = group->firstChild; c; c = c->next) {
                    auto* contact = static_cast<CCLContactItem*>(c);
                    // Touches only contacts with status 0, nothing unread and a group other than
                    // 0; the rest keep the visibility they have.
                    if (contact->status.status == 0 && !contact->unread && group->group != 0)
                        contact->SetVisible(!onlineOnly);
                }
                if (group->group == 0) {
                    // Group 0 follows its contents in both settings: shown as soon as it has a
                    // child.
                    group->SetVisible(group->firstChild != nullptr);
                } else if (!onlineOnly) {
                    group->SetVisible(true);
                } else {
                    auto* first = static_cast<CCLContactItem*>(group->firstChild);
                    // Only the first child is looked at, so the result depends on the contacts'
                    // sort order.
                    group->SetVisible(first && (first->status.status >= 2 || first->unread));
                }
            }
        }
        // The current item may just have been hidden, so the selection goes back to the first
        // top-level item.
        if (onlineOnly) {
            CCLRootItem* root = GetRoot(m_mode);
            SetCurrentItem(root ? root->firstChild : nullptr);
        }
    }
    Refresh(true);
}

void CContactListCtrl::SetColumns(int count)
{
    if (count < 1)
        count = 1;
    {
        CJuxLock lock(m_lock);
        m_columns = count;
        m_statusGroupStyle.columns = count;
        m_groupStyle.columns = count;
        m_accountTemplate.columns = count;
        // Accounts already in the tree have a style of their own, which the template does not
        // reach.
        for (CCLItem* a = m_groupRoot ? m_groupRoot->firstChild : nullptr; a; a = a->next)
            static_cast<CCLAccountItem*>(a)->style.columns = count;
        // The cached heights depend on the number of columns, so both trees are laid out again,
        // the one not shown as well.
        for (CCLItem* root : {static_cast<CCLItem*>(m_simpleRoot), static_cast<CCLItem*>(m_groupRoot)}) {
            if (root)
                root->RelayoutAll();
        }
    }
    Refresh(true);
}

// ---- layout ----------------------------------------------------------------

void CContactListCtrl::Refresh(bool relayout)
{
    if (!m_hwnd || !m_layout)
        return;
    if (!OnGuiThread()) {
        // Never wait for the GUI thread from another one: it lays out itself.
        RefreshLater(relayout);
        return;
    }
    if (relayout)
        UpdateScrollBar();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void CContactListCtrl::RefreshLater(bool relayout)
{
    if (!m_hwnd || !m_layout)
        return;
    // The flags are set before m_refreshPosted is tested: if a message is already on its way, its
    // handler still finds them.
    m_refreshWhole = true;
    if (relayout)
        m_refreshRelayout = true;
    if (!m_refreshPosted.exchange(true))
        PostMessageW(m_hwnd, WM_CL_REFRESH, 0, 0);
}

void CContactListCtrl::RefreshRowLater(int contact)
{
    if (!m_hwnd || !m_layout)
        return;
    // 0 stands for no row waiting. When the exchange fails, row receives the contact already
    // there: with 12 waiting, another request for 12 adds nothing, while one for 15 asks for the
    // whole list.
    int row = 0;
    if (!m_refreshRow.compare_exchange_strong(row, contact) && row != contact)
        m_refreshWhole = true;  // rows of several contacts: the whole list
    if (!m_refreshPosted.exchange(true))
        PostMessageW(m_hwnd, WM_CL_REFRESH, 0, 0);
}

void CContactListCtrl::OnRefreshMessage()
{
    if (m_refreshTimer)
        return;  // the timer does it
    const DWORD now = GetTickCount();
    const DWORD interval = static_cast<DWORD>(RefreshIntervalMs.load());
    // The unsigned difference stays right when the tick count wraps around. With an interval of
    // 100 and the last refresh 30 ms ago, the timer is set for the remaining 70.
    if (m_lastRefresh != 0 && now - m_lastRefresh < interval) {
        // Requests meanwhile join this one: the message stays "posted".
        m_refreshTimer = SetTimer(m_hwnd, RefreshTimerId, interval - (now - m_lastRefresh), nullptr) != 0;
        // If no timer could be set, the refresh is done at once instead of being lost.
        if (m_refreshTimer)
            return;
    }
    // 0 means no refresh has happened yet, so a tick count of 0 is kept as 1.
    m_lastRefresh = now ? now : 1;
    // One message does what every request since the last asked for: one
    // relayout and one paint however many changes came.
    m_refreshPosted = false;
    const int row = m_refreshRow.exchange(0);
    const bool whole = m_refreshWhole.exchange(false);
    const bool relayout = m_refreshRelayout.exchange(false);
    // A whole refresh covers any single row, so the row counts only when nothing larger was asked
    // for.
    if (whole || relayout)
        Refresh(relayout);
    else if (row)
        RefreshRow(row);
}

void CContactListCtrl::RefreshRow(int contact)
{
    if (!m_hwnd || !m_layout)
        return;
    if (!OnGuiThread()) {
        RefreshRowLater(contact);
        return;
    }
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    // Starts as the client area because GetRect may fill in only top and bottom; left and right
    // then span the window.
    RECT row = client;
    bool found = false;
    // Read once, so that the place looked up and the tree searched belong to the same mode.
    const int mode = m_mode;
    const ContactPlace place = mode == 1 ? PlaceOf(contact) : ContactPlace{};
    {
        CJuxLock lock(m_lock);
        CCLContactItem* item = nullptr;
        if (mode == 1) {
            CCLAccountItem* a = nullptr;
            CCLGroupItem* g = nullptr;
            found = FindContactItem(place, contact, a, g, item);
        } else {
            CCLStatusGroupItem* s = nullptr;
            found = FindSimpleContactItem(contact, s, item);
        }
        if (found)
            item->GetRect(row);
    }
    // A contact without an item here has no row to repaint, so the list is laid out and painted as
    // a whole.
    if (!found) {
        Refresh(true);
        return;
    }
    int position = ScrollPos();
    // From tree to window coordinates: a row at 540 with the list scrolled to 500 is painted at
    // 40.
    row.top -= position;
    row.bottom -= position;
    InvalidateRect(m_hwnd, &row, FALSE);
}

bool CContactListCtrl::Relayout() { return m_layout != 0; }

int CContactListCtrl::ScrollPos()
{
    if (!m_hwnd)
        return 0;
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    GetScrollInfo(m_hwnd, SB_VERT, &info);
    return info.nPos;
}

// Moves the bar only and invalidates nothing, so the rows follow at the next paint.
void CContactListCtrl::ScrollTo(int position)
{
    if (!m_hwnd || !OnGuiThread())
        return;
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(m_hwnd, SB_VERT, &info, TRUE);
}

void CContactListCtrl::UpdateScrollBar()
{
    if (!m_hwnd || !OnGuiThread())
        return;
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(m_hwnd, SB_VERT, &info);
    info.nPage = static_cast<UINT>(client.bottom - client.top);
    info.nMin = 0;
    {
        CJuxLock lock(m_lock);
        if (CCLRootItem* root = GetRoot(m_mode))
            info.nMax = root->GetHeight();
        if (m_current) {
            RECT rect = client;
            m_current->GetRect(rect);
            // Brings the current item into view, its open children included. With position 0, a
            // window 300 high and an item from 280 to 330, the position becomes 30. The check for
            // the top comes last, so an item taller than the window shows its beginning: from 100
            // to 500 it gives 200 first and then 100.
            if (info.nPos + client.bottom < rect.bottom)
                info.nPos = rect.bottom - client.bottom + client.top;
            if (info.nPos > rect.top)
                info.nPos = rect.top;
        }
    }
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SetScrollInfo(m_hwnd, SB_VERT, &info, TRUE);
}

// Moves the selection mark and scrolls the item's row into view; null clears the selection. The
// event goes out after this method's own lock is released, and only if the item is another one
// than before.
void CContactListCtrl::SetCurrentItem(CCLItem* item)
{
    CCLItem* old;
    {
        CJuxLock lock(m_lock);
        old = m_current;
        if (old)
            old->selected = 0;
        m_current = item;
        if (item) {
            item->selected = 1;
            // Window and scroll bar are used only on the window's thread; elsewhere the selection
            // changes without scrolling.
            if (OnGuiThread()) {
                RECT client = {};
                GetClientRect(m_hwnd, &client);
                int position = ScrollPos();
                RECT rect = client;
                item->GetRect(rect);
                // Counts the item's own row only, so selecting a large open group does not scroll
                // to its end.
                int rowBottom = rect.top + item->GetItemHeight();
                if (position + client.bottom < rowBottom)
                    ScrollTo(rowBottom - client.bottom);
                if (rect.top < position)
                    ScrollTo(rect.top);
            }
        }
    }
    if (item != old && m_deps.services && m_eventId) {
        auto* arg = new (std::nothrow) CItemEventArg(item);
        if (arg)
            m_deps.services->FireEvent(m_eventId, arg, nullptr, false);
    }
}

void CContactListCtrl::FillCurrentItemMenu(CMenuInfo& menu)
{
    CJuxLock lock(m_lock);
    if (m_current)
        m_current->FillContextMenu(menu);
}

// ---- lookups -------------------------------------------------------------

CCLStatusGroupItem* CContactListCtrl::FindStatusGroup(int index)
{
    CJuxLock lock(m_lock);
    for (CCLItem* item = m_simpleRoot ? m_simpleRoot->firstChild : nullptr; item; item = item->next) {
        if (item->GetId() == index)
            return static_cast<CCLStatusGroupItem*>(item);
    }
    return nullptr;
}

// On a miss the output stays untouched. The pointer is good only while the tree stays as it is, so
// a caller that uses it keeps holding m_lock around the call.
bool CContactListCtrl::FindAccountItem(int account, CCLAccountItem*& accountItem)
{
    CJuxLock lock(m_lock);
    CCLItem* item = m_groupRoot ? m_groupRoot->ChildById(account) : nullptr;
    if (!item)
        return false;
    accountItem = static_cast<CCLAccountItem*>(item);
    return true;
}

bool CContactListCtrl::FindGroupItem(int group, int account, CCLAccountItem*& accountItem, CCLGroupItem*& groupItem)
{
    // FindAccountItem takes m_lock again, so the lock must let its holder enter a second time.
    CJuxLock lock(m_lock);
    CCLAccountItem* found = nullptr;
    if (!FindAccountItem(account, found))
        return false;
    CCLItem* item = found->ChildById(group);
    if (!item)
        return false;
    accountItem = found;
    groupItem = static_cast<CCLGroupItem*>(item);
    return true;
}

bool CContactListCtrl::FindGroupItemById(int group, CCLAccountItem*& accountItem, CCLGroupItem*& groupItem)
{
    if (!m_deps.list)
        return false;
    // A group's id goes through the same account lookup as a contact's, and before the tree is
    // locked.
    int account = static_cast<int>(m_deps.list->GetContactAccount(group));
    return FindGroupItem(group, account, accountItem, groupItem);
}

// Asks the service and not the tree, so callers run it before taking m_lock. Without a service the
// place keeps its default values.
CContactListCtrl::ContactPlace CContactListCtrl::PlaceOf(int contact)
{
    ContactPlace place;
    if (m_deps.list) {
        place.account = static_cast<int>(m_deps.list->GetContactAccount(contact));
        place.group = m_deps.list->GetContactGroup(contact);
    }
    return place;
}

bool CContactListCtrl::FindContactItem(int contact, CCLAccountItem*& accountItem, CCLGroupItem*& groupItem,
                                       CCLContactItem*& contactItem)
{
    return FindContactItem(PlaceOf(contact), contact, accountItem, groupItem, contactItem);
}

// Goes down by id from account to group to contact. The place was read before the lock, so a
// contact moved in the meantime is simply not found; the outputs are set only when all three
// levels match.
bool CContactListCtrl::FindContactItem(const ContactPlace& place, int contact, CCLAccountItem*& accountItem,
                                       CCLGroupItem*& groupItem, CCLContactItem*& contactItem)
{
    if (!m_deps.list)
        return false;
    CJuxLock lock(m_lock);
    CCLAccountItem* a = nullptr;
    CCLGroupItem* g = nullptr;
    if (!FindGroupItem(place.group, place.account, a, g))
        return false;
    CCLItem* item = g->ChildById(contact);
    if (!item)
        return false;
    accountItem = a;
    groupItem = g;
    contactItem = static_cast<CCLContactItem*>(item);
    return true;
}

bool CContactListCtrl::FindSimpleContactItem(int contact, CCLStatusGroupItem*& statusGroup,
                                             CCLContactItem*& contactItem)
{
    CJuxLock lock(m_lock);
    // Contacts hang directly under the status groups here, and which group holds one is not known
    // beforehand, so each is asked by id in turn.
    for (CCLItem* s = m_simpleRoot ? m_simpleRoot->firstChild : nullptr; s; s = s->next) {
        if (CCLItem* item = s->ChildById(contact)) {
            statusGroup = static_cast<CCLStatusGroupItem*>(s);
            contactItem = static_cast<CCLContactItem*>(item);
            return true;
        }
    }
    return false;
}

// ---- what the items ask ----------------------------------------------------

void CContactListCtrl::StoreStatusGroupOpen(int index, bool open)
{
    // The keys follow the order of the status group indices 0 to 2; any other index is ignored
    // below.
    static const char16_t* const keys[] = {u"CLCtrl online open", u"CLCtrl offline open", u"CLCtrl not in cl open"};
    if (m_deps.settings && index >= 0 && index <= 2) {
        char value = open ? 1 : 0;
        m_deps.settings->WriteByte(GuiGuid, CJuxString(keys[index]), &value);
    }
}

void CContactListCtrl::StoreGroupOpen(int group, bool open)
{
    if (m_deps.list)
        m_deps.list->SetByte(group, CJuxString(ContactList::Keys::GroupOpen), open ? 1 : 0);
}

void CContactListCtrl::StoreAccountOpen(int account, bool open)
{
    if (m_deps.protocols) {
        char value = open ? 1 : 0;
        m_deps.protocols->SetAccountByte(account, CJuxString(u"CLCtrl account open"), &value);
    }
}

// Changes every half second: at tick 1200 the quotient is 2 and the result false, at 1700 it is 3
// and true.
bool CContactListCtrl::BlinkVisible() { return (GetTickCount() / 500) % 2 == 1; }

bool CContactListCtrl::StatusOnly()
{
    // A setting that is missing or cannot be read counts as off.
    BYTE value = 0;
    return ReadByte(u"Status only", value) && value != 0;
}

void CContactListCtrl::RequestContactStatus(int account, int contact)
{
    if (!m_deps.protocols || !m_statusAnswers)
        return;
    // The callback holds the inbox and not this control, so an answer that arrives after the
    // control is gone still has a valid object to go to.
    std::shared_ptr<ContactStatusInbox> inbox = m_statusAnswers;
    m_deps.protocols->RequestContactStatusInfo(
        account, contact, [inbox, contact](const ContactStatus& status) { inbox->Put(contact, status); });
}

void CContactListCtrl::OnStatusAnswers()
{
    if (!m_statusAnswers)
        return;
    std::vector<int> updated;
    for (const auto& [contact, status] : m_statusAnswers->Take()) {
        // Looked up before the lock, which is taken anew for each answer. A contact can have an
        // item in either tree, and both get the status.
        const ContactPlace place = PlaceOf(contact);
        CJuxLock lock(m_lock);
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        CCLStatusGroupItem* s = nullptr;
        CCLContactItem* items[2] = {};
        FindContactItem(place, contact, a, g, items[0]);
        FindSimpleContactItem(contact, s, items[1]);
        bool changed = false;
        for (CCLContactItem* item : items) {
            // A status event since the request is newer than the answer.
            if (item && item->statusPending == 2) {
                item->status = status;
                item->statusPending = 0;
                changed = true;
            }
        }
        if (changed)
            updated.push_back(contact);
    }
    // Nothing is repainted when no item was still waiting for an answer.
    if (updated.empty())
        return;
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
    // The message window is called after the locks of the loop are released, and only for contacts
    // with an open chat.
    if (IMessageWindow* messages = m_deps.messages) {
        for (int contact : updated) {
            if (messages->HasChat(contact))
                messages->UpdateChat(contact, true, false);
        }
    }
}

// Returns true only when the status is settled, with statusPending at 0. While an answer is
// awaited it returns false, though status already holds the item's last known value; an unknown
// contact leaves status untouched.
bool CContactListCtrl::GetShownStatus(int contact, ContactStatus& status)
{
    int account = 0;
    const ContactPlace place = PlaceOf(contact);
    {
        CJuxLock lock(m_lock);
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        CCLContactItem* c = nullptr;
        if (!FindContactItem(place, contact, a, g, c))
            return false;
        status = c->status;
        if (c->statusPending == 0)
            return true;
        // 1 means a status is wanted but not yet asked for, 2 that the request is out. The step to
        // 2 is made under the lock, so of two callers only one sends the request.
        if (c->statusPending == 1) {
            c->statusPending = 2;
            account = c->account;
        }
    }
    // Sent after the lock is released; account is still 0 when there is nothing to ask.
    if (account)
        RequestContactStatus(account, contact);
    return false;
}

COLORREF CContactListCtrl::GetColor(int entry)
{
    // The scheme given to the control comes first, then the appearance manager's, then the
    // built-in default, so there is a scheme to read in each case.
    const ColorScheme* scheme = m_deps.colors;
    if (!scheme) {
        CAppearanceManager* appearance = CAppearanceManager::Instance();
        scheme = appearance ? appearance->GetColorScheme() : nullptr;
    }
    return (scheme ? scheme : &DefaultColorScheme)->Get(entry);
}

void CContactListCtrl::DrawImage(int index, HDC dc, int left, int top, int right, int bottom)
{
    // A negative index means no image and draws nothing; the check must come before the cast,
    // which would turn it into a huge number.
    if (m_deps.images && index >= 0)
        m_deps.images->DrawImage(static_cast<unsigned>(index), dc, left, top, right, bottom, true, 255);
}
