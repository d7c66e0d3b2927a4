/*
 * Runs a tabbed chat window in which a map from contact id to page is the master record and the
 * tab strip follows it. Calls from outside open, fill, update and close pages by contact id; user
 * actions start from the current tab and find the contact through FindContactByPage. Outgoing text
 * goes from the page's input to the contact's account in Send. After the map or the current tab
 * changes, PublishState must copy the result under m_stateLock, because other threads read that
 * copy and not the map. Changed settings go into m_logOptions first, and then the pages are told.
 */
#include "CMessageWindow.h"

#include <aygshell.h>

#include "AppBackground.h"
#include "CAnimationManager.h"
#include "CAppearanceManager.h"
#include "CChatPage.h"
#include "CChatPageLink.h"
#include "CContactList.h"
#include "CHistoryDlg.h"
#include "CHistoryChatSource.h"
#include "CHistoryStore.h"
#include "HistoryChatItems.h"
#include "DetailsDialogs.h"
#include "CMsgToolbar.h"
#include "CMsgWindowSettings.h"
#include "CSelectSmiliesDialog.h"
#include "CSmiliesBar.h"
#include "ClPopupMenus.h"
#include "MsgPopupMenu.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "CSmileySet.h"
#include "CSoundsManager.h"
#include "ContactListEvents.h"
#include "ContactStatus.h"
#include "MessageRecord.h"
#include "MsgText.h"
#include "MsgWindowMessages.h"
#include "MsgWindowMetrics.h"
#include "ServiceGuids.h"
#include "VolumeKeyHook.h"

namespace {

// Running number of the messages the user sends.
std::atomic<int> g_nextMessageId{1};

// An empty text counts as blank too, so Send drops it as well. The no-break space 0xA0 and the
// ideographic space 0x3000 are blanks here: a space followed by a line break gives true, a space
// followed by a letter gives false.
bool OnlyBlanks(const CJuxString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        const WCHAR c = text.GetUnits()[i];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != 0xA0 && c != 0x3000)
            return false;
    }
    return true;
}

}  // namespace

CMessageWindow::CMessageWindow(HWND parent, MessageWindowServices services)
    : CTabWindow(parent, IDR_MSG_SOFTKEYS), m_services(std::move(services))
{
    // The settings must exist first, since the own name and the log options are both read from
    // them. m_ownName needs no lock here, as no other thread can have the object yet.
    m_settings = std::make_unique<CMsgWindowSettings>(this, m_services.settings);
    m_ownName = m_settings->formatting.ownName;
    FillLogOptions();
}

CMessageWindow::~CMessageWindow()
{
    // The volume keys are released just when they still point at this window; another window may
    // have taken them over since.
    if (m_settings && m_settings->control.volumeForScroll && GetVolumeScrollTarget() == m_hwnd)
        SetVolumeScrollTarget(nullptr);
    // The map holds the pages as plain owning pointers. They are deleted while the toolbar, the
    // settings and the animation manager still exist, so that a page being destroyed can still
    // reach them through this window.
    for (auto& [contact, page] : m_contacts)
        delete page;
    m_contacts.clear();
    m_toolbar.reset();
    m_settings.reset();
    if (m_animation) {
        m_animation->StopAll();
        m_animation.reset();
    }
}

HWND CMessageWindow::Create()
{
    HWND hwnd = CMenuBarWindow::Create();
    // Dialog creation shows the window of a WS_VISIBLE template after WM_INITDIALOG has returned,
    // so the Show(false) in OnInitDialog would not be enough to keep it hidden.
    if (hwnd)
        Show(false);
    return hwnd;
}

// Copies the settings into the record that GetLogOptions hands out by address. The fonts are
// handles taken from the settings object, so this has to run again after a settings change and
// before the pages are told of it; ApplySettings keeps that order.
void CMessageWindow::FillLogOptions()
{
    const CMsgWindowSettings& s = *m_settings;
    m_logOptions.showNames = s.formatting.showNames;
    m_logOptions.showTime = s.formatting.showTime;
    m_logOptions.textOnNewLine = s.formatting.textOnNewLine;
    m_logOptions.maxSmileys = s.smilies.maxSmileys;
    m_logOptions.caretLeftRight = s.control.caretLeftRight;
    m_logOptions.caretUpDown = s.control.caretUpDown;
    m_logOptions.textFontHeight = s.textFont.lfHeight;
    m_logOptions.nameFont = s.GetHeadFontHandle();
    m_logOptions.timeFont = s.GetHead2FontHandle();
    m_logOptions.textFont = s.GetTextFontHandle();
}

void CMessageWindow::SetTitle() { SetWindowTextW(m_hwnd, MsgText(110, u"Messages")); }

void CMessageWindow::OnInitDialog()
{
    CTabWindow::OnInitDialog();
    SetTitle();
    Show(false);
    m_animation = std::make_unique<CAnimationManager>();
    UpdateToolbar();
    if (m_settings->control.volumeForScroll)
        SetVolumeScrollTarget(m_hwnd);
}

// m_settings is null once the destructor has reset it, and the height is then 0. The height
// follows the setting, not m_toolbar, so UpdateToolbar has to bring the two in line before a new
// layout.
int CMessageWindow::GetToolbarHeight() { return m_settings && m_settings->toolbar.showToolbar ? MsgMetrics::Y(25) : 0; }

void CMessageWindow::UpdateToolbar()
{
    const bool wanted = m_settings->toolbar.showToolbar != 0;
    if (!wanted) {
        m_toolbar.reset();
        return;
    }
    // An existing toolbar is kept, so repeated calls are harmless. Without a window there is no
    // parent for it yet; OnInitDialog calls again.
    if (m_toolbar || !m_hwnd)
        return;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    // The toolbar takes a strip at the bottom: with a client height of 300 and a scaled height of
    // 25 it starts at 275.
    client.top = client.bottom - GetToolbarHeight();
    m_toolbar = std::make_unique<CMsgToolbar>(this, client);
}

void CMessageWindow::OnChangeWindowSize()
{
    CTabWindow::OnChangeWindowSize();
    const int height = GetToolbarHeight();
    if (height > 0 && m_toolbar) {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        m_toolbar->MoveAndResize(client.left, client.bottom - height, client.right - client.left, height);
        // Called even if the rectangle has stayed the same, because the options for the toolbar's
        // two buttons can change without any change of size.
        m_toolbar->Layout();
    }
}

HBRUSH CMessageWindow::GetBkBrush() { return GetAppBackgroundBrush(); }

// The function key is key 0 (left) normally and key 1 (right) with reverseKeys; the other key is
// the menu. The swap must match the one in DialogProc, and the cases below must match
// LeftKeyAction. A leftKey outside 0 to 3 gives no caption and no action.
bool CMessageWindow::GetSoftKeyCap(int key, CJuxString& text)
{
    const int functionKey = m_settings->control.reverseKeys ? 1 : 0;
    if (key != functionKey) {
        text = MsgText(211, u"Menu");
        return true;
    }
    switch (m_settings->control.leftKey) {
    case 0:
        text = MsgText(111, u"Send");
        return true;
    case 1:
        text = MsgText(112, u"Smilies");
        return true;
    case 2:
        text = MsgText(216, u"Minimize");
        return true;
    case 3:
        text = MsgText(213, u"Close");
        return true;
    default:
        return false;
    }
}

void CMessageWindow::OnLangChange()
{
    UpdateSoftKeys();
    SetTitle();
}

CChatPage* CMessageWindow::GetChatPage(int contact) const
{
    auto it = m_contacts.find(contact);
    return it == m_contacts.end() ? nullptr : it->second;
}

// Searches the map by value. 0 stands for "no contact", so callers test the result for 0 before
// they use it.
int CMessageWindow::FindContactByPage(const CMenuBarWindow* page) const
{
    if (!page)
        return 0;
    for (const auto& [contact, chat] : m_contacts) {
        if (chat == page)
            return contact;
    }
    return 0;
}

// Runs on the GUI thread after a change to the map or the current tab. One lock covers both the
// set and the current contact, so they change together for readers. The mutex is not recursive: do
// not call this, or GetOwnName, with m_stateLock held.
void CMessageWindow::PublishState()
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_openContacts.clear();
    for (const auto& entry : m_contacts)
        m_openContacts.insert(entry.first);
    m_currentContact = FindContactByPage(GetCurrentPage());
}

bool CMessageWindow::HasChat(int contact)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_openContacts.count(contact) != 0;
}

int CMessageWindow::GetCurrentContact()
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_currentContact;
}

bool CMessageWindow::IsInFront() { return m_visible.load() && m_active.load(); }

CJuxString CMessageWindow::GetOwnName()
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_ownName;
}

// Works from m_services alone and makes a store for each call, so it touches neither the map nor
// the pages, which belong to the GUI thread. Without a services manager nothing is written and the
// result is false.
bool CMessageWindow::SaveHistoryMessage(int contact, int direction, unsigned unixTime, const CJuxString& text)
{
    bool stored = false;
    if (m_services.services)
        CHistoryStore(m_services.services, m_services.programDir, m_services.warn)
            .SaveHistoryMessage(contact, direction, unixTime, text, &stored);
    return stored;
}

bool CMessageWindow::DeleteHistory(int contact)
{
    return m_services.services && CHistoryStore(m_services.services, m_services.programDir).DeleteHistory(contact);
}

void CMessageWindow::ShowHistory(HWND parent, int contact)
{
    HistoryViewerContext context;
    context.services = m_services.services;
    context.programDir = m_services.programDir;
    context.settings = m_settings.get();
    // The link looks the page up by contact id at each use instead of keeping its pointer. If the
    // chat is closed while the history dialog is open, it gets null and not a deleted page.
    CChatPageLink link([this, contact]() -> IChatLogOwner* { return GetChatPage(contact); });
    ShowHistoryDialog(parent, GetChatPage(contact) ? &link : nullptr, contact, context);
}

// 0 means that there is no account or no contact list; Send and FillMenu both test for it.
int CMessageWindow::ContactAccount(int contact)
{
    CContactList* list = m_services.contactList ? m_services.contactList() : nullptr;
    return list ? static_cast<int>(list->GetContactAccount(contact)) : 0;
}

// When the source is absent, status stays as the caller made it. AddChatPage and UpdateChat ignore
// the result and go by whether statusImages is empty.
bool CMessageWindow::FetchStatus(int contact, ContactStatus& status)
{
    return m_services.shownStatus && m_services.shownStatus(contact, status);
}

CJuxString CMessageWindow::ContactAlias(int contact)
{
    CJuxString alias;
    if (CContactList* list = m_services.contactList ? m_services.contactList() : nullptr)
        list->GetString(contact, CJuxString(ContactList::Keys::Alias), alias);
    return alias;
}

// Returns how many of the pending messages the chat now shows. A page that is already open is
// brought to the front without loading history again, and all of pendingCount is reported as
// shown; a new page reports what LoadRecentHistory found.
int CMessageWindow::OpenChat(int contact, int pendingCount)
{
    if (CAppearanceManager* appearance = CAppearanceManager::Instance())
        appearance->GetSmileySet();
    if (CChatPage* page = GetChatPage(contact)) {
        SelectTab(page);
        if (!IsWindowVisible(m_hwnd)) {
            Show(true);
            SetFocus(page->GetHwnd());
        }
        PublishState();
        return pendingCount;
    }
    CChatPage* page = AddChatPage(contact, true);
    const int shown = LoadRecentHistory(contact, pendingCount);
    if (!IsWindowVisible(m_hwnd))
        Show(true);
    SetFocus(page->GetHwnd());
    return shown;
}

// The contact must not have a page yet: the assignment would overwrite the old pointer and nothing
// would delete that page. OpenChat and OpenChatInBackground both check this first.
CChatPage* CMessageWindow::AddChatPage(int contact, bool makeCurrent)
{
    auto* page = new CChatPage(this);
    // The page enters the map before AddTab, so that FindContactByPage can already name its
    // contact when the tab becomes current.
    m_contacts[contact] = page;
    page->Create();
    ContactStatus status;
    FetchStatus(contact, status);
    // The pointer leads into the local status and is good just until this method returns. Null
    // means no pictures are known.
    const CJuxArray<int>* pictures = status.statusImages.Count() > 0 ? &status.statusImages[0] : nullptr;
    AddTab(page, ContactAlias(contact), pictures, makeCurrent);
    PublishState();
    return page;
}

int CMessageWindow::OpenChatInBackground(int contact, int pendingCount)
{
    // A background tab makes sense just behind a visible window with a current page. Otherwise, or
    // when the chat exists already, this is a normal opening that brings the chat to the front.
    if (HasChat(contact) || !IsWindowVisible(m_hwnd) || !GetCurrentPage())
        return OpenChat(contact, pendingCount);
    AddChatPage(contact, false);
    return LoadRecentHistory(contact, pendingCount);
}

int CMessageWindow::LoadRecentHistory(int contact, int waiting)
{
    CChatPage* page = GetChatPage(contact);
    if (!page || !m_services.services)
        return 0;
    // A negative count in the settings is taken as 0. With showHistory off, no older messages are
    // loaded, but the waiting ones still are.
    const int recent = m_settings->history.showHistory ? std::max(m_settings->history.count, 0) : 0;
    CHistoryStore store(m_services.services, m_services.programDir);
    int records = 0;
    int messages = 0;
    store.CountHistory(contact, records, messages);
    // Waiting messages are cut to what the file holds, and older ones fill up from the rest. With
    // 50 messages, 3 waiting and a setting of 10, before is min(10, 47) = 10 and base is 50 - 13 =
    // 37. With 2 messages and 5 waiting, waiting becomes 2, before 0 and base 0.
    waiting = std::clamp(waiting, 0, messages);
    const int before = std::min(recent, messages - waiting);
    ChatMessageItem separator{};
    separator.kind = ChatMessageItem::Separator;
    if (store.IsSaved(contact)) {
        // The log's messages are the file's from the first one shown on:
        // what leaves the log's window is read from there again, and the
        // waiting ones are read from there, not held by the contact list.
        const int base = messages - (before + waiting);
        page->SetHistorySource(
            std::make_unique<CHistoryChatSource>(m_services.services, m_services.programDir, contact, base, GetOwnName()),
            before);
        // The order of calls sets the order in the log: the older messages, the separator, then
        // the waiting ones. Without older messages there is nothing to separate.
        if (before > 0)
            AddChatItem(contact, separator);
        page->AddStored(waiting);
        // AddStored goes straight to the page and not through AddChatItem, so blinking has to be
        // started here.
        BlinkIfUnseen(page, contact);
        return waiting;
    }
    // Saving went off: what the file has is shown once, as items.
    if (before + waiting <= 0)
        return 0;
    std::vector<HistoryItem> items;
    store.LoadLastHistory(contact, before + waiting, items, GetOwnName());
    // The store may return fewer items than asked for, so the split is counted from the end. With
    // 12 items and 3 waiting, older is 9 and the separator follows index 8. With 2 items and 3
    // waiting, older is 0, no separator is added and the result is 2.
    const size_t older = items.size() - std::min(items.size(), static_cast<size_t>(waiting));
    for (size_t i = 0; i < items.size(); ++i) {
        AddChatItem(contact, ToChatMessageItem(items[i]));
        if (i + 1 == older)
            AddChatItem(contact, separator);
    }
    return static_cast<int>(items.size() - older);
}

// Returns 1 when the contact has a page and 0 when it has none; it does not open a chat.
int CMessageWindow::AddChatItem(int contact, const ChatMessageItem& item)
{
    CChatPage* page = GetChatPage(contact);
    if (!page)
        return 0;
    page->AddItem(item);
    BlinkIfUnseen(page, contact);
    return 1;
}

void CMessageWindow::BlinkIfUnseen(CChatPage* page, int contact)
{
    if (!(IsWindowVisible(m_hwnd) && GetCurrentPage() == page) && m_services.pendingImage) {
        // -1 means that the contact has no picture for unread messages, and the tab then stays
        // still.
        const int picture = m_services.pendingImage(contact);
        if (picture != -1)
            StartBlinking(page, picture);
    }
}

// stopBlinking wins over iconOnly: with it set, neither pictures nor title are touched. Otherwise
// iconOnly spares the lookup of the alias and leaves the title as it is.
void CMessageWindow::UpdateChat(int contact, bool iconOnly, bool stopBlinking)
{
    CChatPage* page = GetChatPage(contact);
    if (!page)
        return;
    if (stopBlinking) {
        StopBlinking(page);
        return;
    }
    ContactStatus status;
    FetchStatus(contact, status);
    const CJuxArray<int>* pictures = status.statusImages.Count() > 0 ? &status.statusImages[0] : nullptr;
    if (iconOnly)
        SetTabPictures(page, pictures);
    else
        SetTabTitle(page, ContactAlias(contact), pictures);
}

void CMessageWindow::SetMessageAck(int contact, int messageId, int picture)
{
    if (CChatPage* page = GetChatPage(contact))
        page->SetMessageAck(messageId, picture);
}

void CMessageWindow::CloseChat(int contact)
{
    auto it = m_contacts.find(contact);
    if (it == m_contacts.end())
        return;
    // The pointer is saved before the erase, which makes the iterator invalid. The entry goes
    // before the tab, so that a tab change during RemoveTab no longer finds the closed contact,
    // and PublishState comes last so that HasChat sees the final state.
    CChatPage* page = it->second;
    m_contacts.erase(it);
    RemoveTab(page);
    PublishState();
}

void CMessageWindow::CloseAll()
{
    // CloseChat erases from the map, so each round starts again at begin() instead of keeping an
    // iterator.
    while (!m_contacts.empty())
        CloseChat(m_contacts.begin()->first);
}

// Puts a service line into this page's log. It does not go through the history store, so it is not
// saved.
void CMessageWindow::SayNotSent(CChatPage* page)
{
    ChatMessageItem info{};
    info.kind = ChatMessageItem::Service;
    info.imageId = -1;
    info.sender = MsgText(252, u"Not sent: ");
    info.timeText = MsgText(253, u"the account is not connected; the text stays in the input.");
    page->AddItem(info);
}

// Sends the input of the current tab. The checks use PeekInputText, and the text is fetched with
// GetInputText after they have passed, so a refused message stays in the input.
void CMessageWindow::Send()
{
    auto* page = static_cast<CChatPage*>(GetCurrentPage());
    const int contact = FindContactByPage(page);
    if (!page || !contact)
        return;
    CProtocolsManager* protocols = m_services.protocols ? m_services.protocols() : nullptr;
    const int account = ContactAccount(contact);
    int status = 0;
    // A failed status query or a status below 2 counts as not connected. This test precedes the
    // one for blanks, so offline even an input of blanks brings the notice; an empty input does
    // not.
    if (!protocols || !account || protocols->GetStatus(account, &status) != 0 || status < 2) {
        // Offline: the text stays and the log says why.
        if (page->PeekInputText().GetLength() > 0)
            SayNotSent(page);
        return;
    }
    // Blanks and line breaks alone are no message.
    if (OnlyBlanks(page->PeekInputText()))
        return;
    CJuxString text;
    if (!page->GetInputText(text))
        return;
    MessageRecord record;
    record.contact = contact;
    // fetch_add returns the value before the addition, so the first message of a run gets number
    // 1.
    record.messageId = g_nextMessageId.fetch_add(1);
    record.kind = 0;
    record.image = -1;
    record.time = CTime();
    record.text = text;
    protocols->SendMessage(account, record, false);
    if (CSoundsManager* sounds = m_services.sounds ? m_services.sounds() : nullptr)
        sounds->PlaySound(3);
}

void CMessageWindow::InsertSmiley(int index)
{
    auto* page = static_cast<CChatPage*>(GetCurrentPage());
    if (!page)
        return;
    page->InsertSmiley(index);
    SetFocus(page->GetHwnd());
}

void CMessageWindow::ShowSmilies()
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    // With smileys shown as text there are no pictures to choose from; FillMenu leaves the menu
    // item out under the same condition.
    if (!appearance || appearance->GetSettings().textSmileys)
        return;
    CSelectSmiliesDialog dialog(m_hwnd, m_settings->smilies.compactDialog != 0);
    if (dialog.DoModal() != 1)
        return;
    const int index = CSelectSmiliesDialog::LastChosen();
    if (index == -1)
        return;
    // InsertSmiley looks up the current page itself and gives it the focus, so nothing more is
    // needed after the modal dialog. The recent list is updated just when the toolbar has a
    // smilies bar.
    InsertSmiley(index);
    if (m_toolbar && m_toolbar->GetSmiliesBar())
        m_toolbar->GetSmiliesBar()->AddRecent(index);
}

// Carries out the action whose caption GetSoftKeyCap shows. In spite of the name it belongs to the
// right key when reverseKeys is set.
void CMessageWindow::LeftKeyAction()
{
    switch (m_settings->control.leftKey) {
    case 0:
        Send();
        break;
    case 1:
        ShowSmilies();
        break;
    case 2:
        Show(false);
        break;
    case 3:
        CloseAll();
        break;
    default:
        break;
    }
}

void CMessageWindow::FillMenu(CMenuInfo& menu)
{
    const int contact = FindContactByPage(GetCurrentPage());
    if (contact) {
        CProtocolsManager* protocols = m_services.protocols ? m_services.protocols() : nullptr;
        const int account = ContactAccount(contact);
        // The count from before tells whether the protocol added items of its own; without any, no
        // separator is put at the top of the menu.
        const int before = menu.Count();
        if (protocols && account)
            protocols->InitMessageWindowMenu(account, contact, &menu);
        if (menu.Count() > before)
            menu.Append(CMenuItemInfo(CMenuItemInfo::Separator));
    }
    auto add = [&menu](int textId, const char16_t* fallback, int id, int picture) {
        CMenuItemInfo item(MsgText(textId, fallback), static_cast<DWORD>(id), 0);
        item.icons.Append(picture);
        menu.Append(item);
    };
    auto separator = [&menu] { menu.Append(CMenuItemInfo(CMenuItemInfo::Separator)); };
    add(111, u"Send", CmdSend, 26);
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    if (appearance && !appearance->GetSettings().textSmileys)
        add(112, u"Smilies", CmdSmilies, 40);
    // Replies get ids from CmdFirstReply on. RunMenuCommand takes 2020 to 2099 as replies, so
    // there is room for 80 before CmdFirstAuto.
    if (m_settings->replies.Count() > 0) {
        CMenuInfo replies;
        m_settings->AddRepliesToMenu(replies, CmdFirstReply);
        CMenuItemInfo item(MsgText(113, u"Reply"), replies);
        item.icons.Append(37);
        menu.Append(item);
    }
    separator();
    add(38, u"Contact details", CmdDetails, 32);
    add(39, u"Message history", CmdHistory, 33);
    separator();
    add(121, u"Settings", CmdSettings, 62);
    separator();
    add(119, u"Clear dialog", CmdClear, 41);
    add(120, u"Close tab", CmdCloseTab, 42);
    add(216, u"Minimize", CmdMinimize, 20);
    add(213, u"Close", CmdCloseAll, 60);
}

void CMessageWindow::ShowMenu()
{
    CMenuInfo menu;
    FillMenu(menu);
    if (menu.Count() == 0)
        return;
    // Automatic ids start at CmdFirstAuto, and RunMenuCommand passes the same start to
    // FindMenuItem. The two must agree, or a chosen id would lead to another item.
    int nextId = CmdFirstAuto;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    if (!popup)
        return;
    // The popup stands on the top edge of the menu bar, or of the window if there is no bar, at
    // the side of the menu key: right normally, left with reverseKeys.
    RECT bar{};
    if (m_menuBar)
        GetWindowRect(m_menuBar, &bar);
    else
        GetWindowRect(m_hwnd, &bar);
    const bool reverse = m_settings->control.reverseKeys != 0;
    const UINT flags = TPM_RETURNCMD | TPM_BOTTOMALIGN | (reverse ? TPM_LEFTALIGN : TPM_RIGHTALIGN);
    // The contact is taken before the popup opens, because messages are still handled while it is
    // up and the current tab can change.
    const int contact = FindContactByPage(GetCurrentPage());
    UINT command = TrackMsgPopup(popup, flags, reverse ? bar.left : bar.right, bar.top, m_hwnd);
    // The command runs while menu is still alive, since the item found for it lies inside menu.
    RunMenuCommand(command, menu, contact);
    DestroyMenu(popup);
}

void CMessageWindow::RunMenuCommand(UINT command, const CMenuInfo& menu, int contact)
{
    // Fixed commands start at 2000, so this also drops the 0 of a popup closed without a choice.
    if (command < 2000)
        return;
    const CMenuItemInfo* item = FindMenuItem(menu, command, CmdFirstAuto);
    // An item with its own callback, such as one from a protocol, is handled before the fixed
    // commands and gets the contact together with its param.
    if (item && item->GetCallback()) {
        item->GetCallback()(contact, item->param);
        return;
    }
    auto* page = static_cast<CChatPage*>(GetCurrentPage());
    switch (command) {
    case CmdSend:
        Send();
        return;
    case CmdSmilies:
        ShowSmilies();
        return;
    case CmdDetails:
        if (contact)
            ShowContactDetails(m_hwnd, contact);
        return;
    case CmdHistory:
        if (contact)
            ShowHistory(m_hwnd, contact);
        return;
    case CmdSettings:
        if (m_services.showSettings)
            m_services.showSettings(m_hwnd, m_settings.get());
        return;
    case CmdClear:
        if (page)
            page->ClearLog();
        return;
    case CmdCloseTab:
        if (contact)
            CloseChat(contact);
        return;
    case CmdMinimize:
        Show(false);
        return;
    case CmdCloseAll:
        CloseAll();
        return;
    default:
        break;
    }
    // What is left is a prepared reply, whose text is taken from the menu item. It goes into the
    // input and is sent at once just when the settings say so.
    if (command >= CmdFirstReply && command < CmdFirstAuto && item && page) {
        page->InsertText(item->text);
        if (m_settings->replyOptions.sendImmediately)
            Send();
    }
}

void CMessageWindow::MoveFocusOutOfPage(bool backwards)
{
    // Without a toolbar there is no tab stop after the pages, so moving forwards also ends at the
    // tab strip.
    if (backwards || !m_toolbar) {
        if (HWND button = GetFocusButton())
            SetFocus(button);
        return;
    }
    SetFocus(*m_toolbar);
}

// Runs when another tab comes to the front and also when the window is activated. It ends the
// blinking and has the contact's messages marked as read, so a call means that the user now sees
// this chat.
void CMessageWindow::OnTabChanged()
{
    CMenuBarWindow* page = GetCurrentPage();
    if (page)
        StopBlinking(page);
    CTabWindow::OnTabChanged();
    PublishState();
    const int contact = FindContactByPage(page);
    if (contact && m_services.markRead)
        m_services.markRead(contact);
}

void CMessageWindow::OnCloseTab()
{
    const int contact = FindContactByPage(GetCurrentPage());
    if (contact)
        CloseChat(contact);
}

// Kind 0 refreshes the toolbar, the soft keys and the pages, 1 and 2 the pages, 3 the toolbar, 4
// the soft keys. Kind 1 also takes over the own name, under the lock because GetOwnName is called
// from another thread.
void CMessageWindow::ApplySettings(int kind)
{
    if (kind == 1) {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_ownName = m_settings->formatting.ownName;
    }
    FillLogOptions();
    switch (kind) {
    case 0:
        // The toolbar is made or removed before the layout, which needs it in place to move it.
        UpdateToolbar();
        OnChangeWindowSize();
        UpdateSoftKeys();
        for (auto& [contact, page] : m_contacts)
            page->ApplySettings(0);
        break;
    case 1:
    case 2:
        for (auto& [contact, page] : m_contacts)
            page->ApplySettings(kind);
        break;
    case 3:
        UpdateToolbar();
        OnChangeWindowSize();
        break;
    case 4:
        UpdateSoftKeys();
        break;
    default:
        break;
    }
}

INT_PTR CMessageWindow::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE: {
        // The setting is read at each change of activation, so switching it takes effect the next
        // time the window gains or loses activation.
        char fullScreen = 0;
        if (m_services.settings &&
            m_services.settings->ReadByte(GuiGuid, CJuxString(u"Full screen"), &fullScreen) && fullScreen)
            SHFullScreen(m_hwnd, LOWORD(wParam) ? 0x22 : 0x11);
        m_active = LOWORD(wParam) != 0;
        // Messages may have come for the front tab while the window was inactive. Running the tab
        // change again stops its blinking and marks them as read.
        if (LOWORD(wParam) == WA_ACTIVE)
            OnTabChanged();
        break;
    }
    case WM_MEASUREITEM:
        // For owner-drawn menus wParam is 0; other values are control ids and go to the base
        // class.
        if (wParam == 0) {
            MeasureMenuItem(m_hwnd, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            // A dialog procedure returns just whether it handled the message; the real result has
            // to go through DWLP_MSGRESULT.
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, 1);
            return 1;
        }
        break;
    case WM_DRAWITEM:
        if (wParam == 0) {
            DrawMenuItem(m_hwnd, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, 1);
            return 1;
        }
        break;
    case WM_CHAR: {
        LRESULT result = 0;
        // Characters that reach the frame are passed to the current page, so typing works without
        // the focus there. Tabs are swallowed, as they serve to move the focus.
        if (wParam != u'\t') {
            if (CMenuBarWindow* page = GetCurrentPage())
                result = SendMessageW(page->GetHwnd(), WM_CHAR, wParam, lParam);
        }
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
        return 1;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The two ids stand for the left and the right key, not for fixed actions: reverseKeys
        // swaps what they do, in step with the captions from GetSoftKeyCap.
        case IDM_MSG_FUNCKEY:
            if (m_settings->control.reverseKeys)
                ShowMenu();
            else
                LeftKeyAction();
            return 1;
        case IDM_MSG_MENUKEY:
            if (m_settings->control.reverseKeys)
                LeftKeyAction();
            else
                ShowMenu();
            return 1;
        case IDCANCEL:
            Show(false);
            return 1;
        default:
            break;
        }
        break;
    // Closing just hides the window. The pages stay in the map, and OpenChat shows them again.
    case WM_CLOSE:
        Show(false);
        return 1;
    case WM_VSCROLL:
        if (CMenuBarWindow* page = GetCurrentPage(); page && IsWindowVisible(page->GetHwnd()))
            SendMessageW(page->GetHwnd(), WM_VSCROLL, wParam, lParam);
        return 1;
    case WM_SMILIES_CHANGED:
        for (auto& [contact, page] : m_contacts)
            SendMessageW(page->GetHwnd(), WM_SMILIES_CHANGED, wParam, lParam);
        if (m_toolbar)
            SendMessageW(*m_toolbar, WM_SMILIES_CHANGED, wParam, lParam);
        return 1;
    case WM_WINDOWPOSCHANGED: {
        INT_PTR result = CTabWindow::DialogProc(message, wParam, lParam);
        // Read after the base class has handled the message. Showing and hiding both send it,
        // which keeps m_visible right for IsShown and IsInFront, whose callers may be on another
        // thread.
        m_visible = IsWindowVisible(m_hwnd) != 0;
        return result;
    }
    default:
        break;
    }
    return CTabWindow::DialogProc(message, wParam, lParam);
}
