// Context menus of accounts, groups and contacts, and their commands. A menu
// item carries the kind and id of its tree item, never a pointer: the item is
// found again under the tree lock when the command runs, and a command whose
// item has gone meanwhile does nothing.
#include "CAppearanceManager.h"
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CProtocolsManager.h"
#include "CNewGroupDialog.h"
#include "ClPopupMenus.h"
#include "IClAlerts.h"
#include "IMessageWindow.h"

namespace {

// The name dialog: the program's own unless another asker was given.
bool AskName(CContactListCtrl& ctrl, CJuxString& name)
{
    // The name goes in as the starting text and comes out as the answer. In the dialog path below
    // it is assigned only after OK, so a cancelled dialog leaves the caller's text as it was.
    if (ctrl.Dialogs())
        return ctrl.Dialogs()->AskName(ctrl.GetHwnd(), name);
    CNewGroupDialog dialog(ctrl.GetHwnd());
    if (name.GetLength() > 0)
        dialog.name = name;
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.GetName();
    return true;
}

// Copies of what a command needs from its tree item, so that nothing points into the tree once the
// lock is released. The account stays 0 for a group without a parent.
struct RefValues {
    int account = 0;
    int id = 0;
    CJuxString name;
};

// Runs f on the control with the menu's item found again under the lock.
template <class F>
int WithItem(INT_PTR param, CCLItem::Kind kind, F&& f)
{
    CContactListCtrl* ctrl = CContactListCtrl::Instance();
    CCLItem::Kind packedKind;
    int id = 0;
    // The packed kind must match the kind the command was written for. Without this test a
    // reference to contact 7 handed to a group command would act on group 7. Returning 0 means the
    // command did not run.
    if (!ctrl || !CContactListCtrl::UnpackRef(param, packedKind, id) || packedKind != kind)
        return 0;
    RefValues values;
    {
        // The lock covers the lookup and the copying together, because the item pointer may be
        // used only while the tree cannot change.
        CJuxLock lock(ctrl->TreeLock());
        CCLItem* item = ctrl->FindByRef(kind, id);
        if (!item)
            return 0;
        values.id = id;
        if (kind == CCLItem::Kind::Account) {
            auto* account = static_cast<CCLAccountItem*>(item);
            values.account = account->account;
            values.name = account->name;
        } else if (kind == CCLItem::Kind::Group) {
            auto* group = static_cast<CCLGroupItem*>(item);
            values.account = group->parent ? group->parent->GetId() : 0;
            values.name = group->name;
        } else if (kind == CCLItem::Kind::Contact) {
            // For a contact the name is its alias, so renaming starts from the alias and copying
            // puts out the alias.
            auto* contact = static_cast<CCLContactItem*>(item);
            values.account = contact->account;
            values.name = contact->alias;
        }
    }
    // The lock's block has ended by now. Many of these commands open a dialog or call the
    // protocols, and holding the tree lock that long would block other users of the tree. The
    // result is 1 once f has been called, even if f did nothing, for instance because the user
    // cancelled.
    f(*ctrl, values);
    return 1;
}

// Sets the open state of a whole account's groups. From an account item the account itself changes
// too. From a group item the parent account is looked up, so all sibling groups change with the
// clicked one while the account keeps its state.
void SetOpenAll(CCLItem::Kind kind, INT_PTR param, bool open)
{
    CContactListCtrl* ctrl = CContactListCtrl::Instance();
    CCLItem::Kind packedKind;
    int id = 0;
    if (!ctrl || !CContactListCtrl::UnpackRef(param, packedKind, id) || packedKind != kind)
        return;
    {
        CJuxLock lock(ctrl->TreeLock());
        CCLItem* item = ctrl->FindByRef(kind, id);
        if (!item)
            return;
        CCLItem* account = kind == CCLItem::Kind::Account ? item : item->parent;
        if (!account)
            return;
        if (kind == CCLItem::Kind::Account)
            account->SetOpen(open);
        for (CCLItem* group = account->firstChild; group; group = group->next)
            group->SetOpen(open);
    }
    // The refresh runs once, after all states are set and the lock is released.
    ctrl->Refresh(true);
}

// The comma operator turns the void call into a result of 0. The first argument goes unused
// because the packed reference in p already holds the id.
int OpenAccountGroups(int, INT_PTR p) { return SetOpenAll(CCLItem::Kind::Account, p, true), 0; }
int CloseAccountGroups(int, INT_PTR p) { return SetOpenAll(CCLItem::Kind::Account, p, false), 0; }
int OpenGroups(int, INT_PTR p) { return SetOpenAll(CCLItem::Kind::Group, p, true), 0; }
int CloseGroups(int, INT_PTR p) { return SetOpenAll(CCLItem::Kind::Group, p, false), 0; }

// Shared by the account and the group menu: WithItem fills in the account for either kind, so the
// new group lands in the clicked account or in the account of the clicked group.
int CreateGroupFor(CCLItem::Kind kind, INT_PTR param)
{
    return WithItem(param, kind, [](CContactListCtrl& ctrl, const RefValues& v) {
        CJuxString name;
        if (AskName(ctrl, name) && ctrl.Protocols())
            ctrl.Protocols()->CreateGroup(v.account, name);
    });
}
int AccountCreateGroup(int, INT_PTR p) { return CreateGroupFor(CCLItem::Kind::Account, p); }
int GroupCreateGroup(int, INT_PTR p) { return CreateGroupFor(CCLItem::Kind::Group, p); }

int AccountSettings(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Account, [](CContactListCtrl& ctrl, const RefValues& v) {
        if (ctrl.Dialogs())
            ctrl.Dialogs()->ShowAccountOptions(ctrl.GetHwnd(), v.account);
    });
}

int GroupRename(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Group, [](CContactListCtrl& ctrl, const RefValues& v) {
        CJuxString name = v.name;
        // The order matters: the protocols are called only after the name dialog was confirmed.
        // The account and id are the ones copied before the dialog opened, not read again
        // afterwards.
        if (AskName(ctrl, name) && ctrl.Protocols())
            ctrl.Protocols()->RenameGroup(v.account, v.id, name);
    });
}

int GroupDelete(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Group, [](CContactListCtrl& ctrl, const RefValues& v) {
        if (ctrl.Protocols())
            ctrl.Protocols()->DeleteGroup(v.account, v.id);
    });
}

int ContactSend(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Contact,
                    [](CContactListCtrl& ctrl, const RefValues& v) { ctrl.OpenChatWithPending(v.id); });
}

int ContactDetails(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Contact, [](CContactListCtrl& ctrl, const RefValues& v) {
        if (ctrl.Dialogs())
            ctrl.Dialogs()->ShowContactDetails(ctrl.GetHwnd(), v.id);
    });
}

int ContactHistory(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Contact, [](CContactListCtrl& ctrl, const RefValues& v) {
        if (ctrl.Messages())
            ctrl.Messages()->ShowHistory(ctrl.GetHwnd(), v.id);
    });
}

int ContactCopy(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Contact, [](CContactListCtrl& ctrl, const RefValues& v) {
        if (ctrl.Dialogs())
            ctrl.Dialogs()->CopyText(v.name);
    });
}

int ContactRename(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Contact, [](CContactListCtrl& ctrl, const RefValues& v) {
        CJuxString name = v.name;
        if (AskName(ctrl, name) && ctrl.Protocols())
            ctrl.Protocols()->RenameContact(v.account, v.id, name);
    });
}

int ContactDelete(int, INT_PTR p)
{
    return WithItem(p, CCLItem::Kind::Contact, [](CContactListCtrl& ctrl, const RefValues& v) {
        if (ctrl.Protocols())
            ctrl.Protocols()->DeleteContact(v.account, v.id);
    });
}

// Differs from the other commands: the second argument is the plain id of the target group, not a
// packed reference, and the contact is the id that RunMenuCommand passes first. It must therefore
// not go through UnpackRef.
int MoveToGroup(int contact, INT_PTR group)
{
    CContactListCtrl* ctrl = CContactListCtrl::Instance();
    if (!ctrl || !ctrl->List() || !ctrl->Protocols())
        return 0;
    // The account is asked for when the command runs, since the menu item has room only for the
    // group.
    int account = static_cast<int>(ctrl->List()->GetContactAccount(contact));
    ctrl->Protocols()->MoveContact(account, contact, static_cast<int>(group));
    return 1;
}

// The caller gives a separator an id of its own, so NumberFrom does not spend a number on it.
CMenuItemInfo Separator(DWORD id)
{
    CMenuItemInfo item;
    item.id = id;
    return item;
}

CMenuItemInfo Command(const CJuxString& text, DWORD id, int icon, MenuItemCallback callback, INT_PTR param)
{
    CMenuItemInfo item(CMenuItemInfo::Item, text);
    item.id = id;
    // A negative icon leaves the icon list empty, as the entries of the group submenu need.
    if (icon >= 0)
        item.icons.Append(icon);
    // The callback travels in data and its argument in param. RunMenuCommand later gets the
    // callback back through GetCallback and calls it with that param.
    item.data = reinterpret_cast<void*>(callback);
    item.param = param;
    return item;
}

// Numbers only the top-level items whose id is still 0, in menu order. With first 1006, two such
// items become 1006 and 1007, while items that already have an id keep it and use up no number.
void NumberFrom(CMenuInfo& menu, int first)
{
    for (int i = 0; i < menu.Count(); ++i) {
        if (menu[i].id == 0)
            menu[i].id = static_cast<DWORD>(first++);
    }
}

}  // namespace

INT_PTR CContactListCtrl::PackRef(CCLItem::Kind kind, int id)
{
    // The kind plus one goes in the upper 32 bits and the id in the lower 32, so INT_PTR must be
    // 64 bits wide. The id is cast to unsigned first; otherwise the sign bits of a negative id
    // would overwrite the kind.
    return static_cast<INT_PTR>((static_cast<uint64_t>(static_cast<int>(kind) + 1) << 32) |
                                static_cast<uint32_t>(id));
}

bool CContactListCtrl::UnpackRef(INT_PTR ref, CCLItem::Kind& kind, int& id)
{
    auto value = static_cast<uint64_t>(ref);
    int k = static_cast<int>(value >> 32) - 1;
    // Because PackRef adds one, a zero reference gives k = -1 and is refused. Contact is taken as
    // the highest kind, so a new kind placed after it would need this bound raised.
    if (k < 0 || k > static_cast<int>(CCLItem::Kind::Contact))
        return false;
    kind = static_cast<CCLItem::Kind>(k);
    id = static_cast<int>(static_cast<uint32_t>(value));
    return true;
}

CCLItem* CContactListCtrl::FindByRef(CCLItem::Kind kind, int id)
{
    // This lock ends on return, so a caller that uses the returned pointer must hold the tree lock
    // itself, as WithItem and SetOpenAll do. The lock therefore has to allow being taken again by
    // the same thread.
    CJuxLock lock(m_lock);
    CCLAccountItem* a = nullptr;
    CCLGroupItem* g = nullptr;
    CCLContactItem* c = nullptr;
    switch (kind) {
    case CCLItem::Kind::Account:
        return FindAccountItem(id, a) ? a : nullptr;
    case CCLItem::Kind::Group:
        // The "Not in list" group (id 0) is one per account: take the current one.
        if (id == 0) {
            // Id 0 alone does not tell which account is meant. If the selection has moved to
            // another item, the result is null and the command does nothing.
            return m_current && m_current->GetKind() == CCLItem::Kind::Group && m_current->GetId() == 0 ? m_current
                                                                                                       : nullptr;
        }
        return FindGroupItemById(id, a, g) ? g : nullptr;
    case CCLItem::Kind::Contact:
        return FindContactItem(id, a, g, c) ? c : nullptr;
    default:
        return nullptr;
    }
}

CJuxString CContactListCtrl::MenuText(int id, const char16_t* fallback)
{
    CJuxString text;
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    // The fallback is used when there is no appearance manager, when it has no such string, and
    // when the string it gives is empty.
    if (appearance && appearance->GetString(id, text) && text.GetLength() > 0)
        return text;
    return CJuxString(fallback);
}

void CContactListCtrl::FillMenu(const CCLItem& item, CMenuInfo& menu)
{
    switch (item.GetKind()) {
    case CCLItem::Kind::Account:
        FillAccountMenu(static_cast<const CCLAccountItem&>(item), menu);
        break;
    case CCLItem::Kind::Group:
        FillGroupMenu(static_cast<const CCLGroupItem&>(item), menu);
        break;
    case CCLItem::Kind::Contact:
        FillContactMenu(static_cast<const CCLContactItem&>(item), menu);
        break;
    default:
        break;
    }
}

void CContactListCtrl::FillAccountMenu(const CCLAccountItem& item, CMenuInfo& menu)
{
    INT_PTR ref = PackRef(CCLItem::Kind::Account, item.account);
    menu.title = MenuText(25, u"Account");
    menu.Append(Command(MenuText(26, u"Open groups"), 1000, 27, OpenAccountGroups, ref));
    menu.Append(Command(MenuText(27, u"Close groups"), 1001, 15, CloseAccountGroups, ref));
    menu.Append(Separator(1002));
    menu.Append(Command(MenuText(28, u"Create new group"), 1003, 16, AccountCreateGroup, ref));
    menu.Append(Separator(1004));
    menu.Append(Command(MenuText(29, u"Network settings"), 1005, 50, AccountSettings, ref));
    if (m_deps.protocols)
        m_deps.protocols->InitRootMenu(item.account, &menu);
    // Runs after InitRootMenu so that entries added there without an id get one. The built-in
    // entries end at 1005, so numbering starts right behind them.
    NumberFrom(menu, 1006);
}

void CContactListCtrl::FillGroupMenu(const CCLGroupItem& item, CMenuInfo& menu)
{
    INT_PTR ref = PackRef(CCLItem::Kind::Group, item.group);
    int account = item.parent ? item.parent->GetId() : 0;
    menu.title = MenuText(30, u"Group");
    menu.Append(Command(MenuText(31, u"Open groups"), 2000, 27, OpenGroups, ref));
    menu.Append(Command(MenuText(32, u"Close groups"), 2001, 15, CloseGroups, ref));
    menu.Append(Separator(2002));
    menu.Append(Command(MenuText(33, u"Create new group"), 2003, 16, GroupCreateGroup, ref));
    // Group 0 is the "Not in list" group and gets no rename entry. Id 2004 is then simply left out
    // and the later ids stay the same.
    if (item.group != 0)
        menu.Append(Command(MenuText(34, u"Rename group"), 2004, 29, GroupRename, ref));
    menu.Append(Command(MenuText(35, u"Delete group"), 2005, 18, GroupDelete, ref));
    if (m_deps.protocols)
        m_deps.protocols->InitGroupMenu(account, item.group, &menu);
    NumberFrom(menu, 2006);
}

void CContactListCtrl::FillContactMenu(const CCLContactItem& item, CMenuInfo& menu)
{
    INT_PTR ref = PackRef(CCLItem::Kind::Contact, item.contact);
    // Without a contact list the group counts as 0, which drops both the rename entry and the move
    // submenu, just as for a contact in the "Not in list" group.
    int group = m_deps.list ? m_deps.list->GetContactGroup(item.contact) : 0;
    menu.title = MenuText(36, u"Contact");
    menu.Append(Command(MenuText(37, u"Send message"), 4001, 22, ContactSend, ref));
    menu.Append(Separator(4003));
    menu.Append(Command(MenuText(38, u"Contact details"), 4004, 32, ContactDetails, ref));
    menu.Append(Command(MenuText(39, u"Message history"), 4005, 33, ContactHistory, ref));
    menu.Append(Command(MenuText(40, u"Copy contact name"), 4007, 34, ContactCopy, ref));
    menu.Append(Separator(4008));
    if (group != 0)
        menu.Append(Command(MenuText(41, u"Rename contact"), 4009, 28, ContactRename, ref));
    menu.Append(Command(MenuText(42, u"Delete contact"), 4010, 17, ContactDelete, ref));
    if (group != 0) {
        CMenuInfo sub;
        int nextId = 4012;
        FillMoveToGroupMenu(item.account, group, sub, nextId);
        // An account with no other group to move to yields an empty submenu, and the move entry is
        // then omitted.
        if (sub.Count() > 0) {
            CMenuItemInfo move(MenuText(43, u"Move to group"), sub);
            // FirstAutoId looks for exactly this id to find the submenu, so the two must be
            // changed together.
            move.id = 4011;
            move.icons.Append(21);
            menu.Append(move);
        }
    }
    if (m_deps.protocols)
        m_deps.protocols->InitContactMenu(item.account, item.contact, &menu);
}

void CContactListCtrl::FillMoveToGroupMenu(int account, int excludedGroup, CJuxArray<CMenuItemInfo>& menu, int& nextId)
{
    CJuxLock lock(m_lock);
    CCLAccountItem* accountItem = nullptr;
    if (!FindAccountItem(account, accountItem))
        return;
    for (CCLItem* g = accountItem->firstChild; g; g = g->next) {
        auto* group = static_cast<CCLGroupItem*>(g);
        // Skips group 0 and the group the contact is already in. With groups 0, 3 and 5 and the
        // contact in 3, only 5 is offered, under id 4012. nextId moves on only for groups that are
        // added.
        if (group->group == 0 || group->group == excludedGroup)
            continue;
        menu.Append(Command(group->name, static_cast<DWORD>(nextId++), -1, MoveToGroup, group->group));
    }
}

// Gives the first id free for items numbered while the popup is built. For a contact it must lie
// past the submenu's ids: three target groups take 4012 to 4014, so the result is 4015. Without a
// move entry it is 4012.
int CContactListCtrl::FirstAutoId(const CCLItem& item, const CMenuInfo& menu)
{
    switch (item.GetKind()) {
    case CCLItem::Kind::Account:
        return 1010;
    case CCLItem::Kind::Group:
        return 2010;
    default:
        break;
    }
    for (int i = 0; i < menu.Count(); ++i) {
        if (menu[i].id == 4011 && menu[i].subMenu)
            return 4012 + menu[i].subMenu->Count();
    }
    return 4012;
}

void CContactListCtrl::RunMenuCommand(CCLItem::Kind kind, int id, const CMenuInfo& menu, DWORD command,
                                      int firstAutoId)
{
    // Each kind has its own lower bound, and ids at or below it are ignored. A contact menu, for
    // example, ignores 2004, which belongs to the group range.
    DWORD limit = kind == CCLItem::Kind::Account ? 999 : kind == CCLItem::Kind::Group ? 1999 : 3999;
    if (command <= limit)
        return;
    // The search needs the same firstAutoId that BuildPopupMenu started from, or automatically
    // numbered items would be matched to the wrong entry.
    const CMenuItemInfo* chosen = FindMenuItem(menu, command, firstAutoId);
    if (!chosen)
        return;
    if (MenuItemCallback callback = chosen->GetCallback()) {
        // The callback gets the id of the menu's item first and its own param second. MoveToGroup
        // depends on this order: contact first, then group.
        callback(id, chosen->param);
        return;
    }
    if (kind != CCLItem::Kind::Contact)
        return;
    INT_PTR ref = PackRef(kind, id);
    // Reached only for contact items without a callback. The entries that FillContactMenu builds
    // for these ids carry callbacks and have returned above.
    if (command == 4001)
        MarkRead(id);
    else if (command == 4009)
        ContactRename(id, ref);
    else if (command == 4010)
        ContactDelete(id, ref);
}

void CContactListCtrl::ShowMenu(const CCLItem& item, HWND window, int x, int y)
{
    CMenuInfo menu;
    FillMenu(item, menu);
    TrackMenu(item.GetKind(), item.GetId(), FirstAutoId(item, menu), menu, window, x, y);
}

void CContactListCtrl::ShowCurrentItemMenu(HWND window, int x, int y)
{
    CMenuInfo menu;
    CCLItem::Kind kind;
    int id = 0;
    int firstAutoId = 0;
    {
        CJuxLock lock(m_lock);
        if (!m_current)
            return;
        kind = m_current->GetKind();
        id = m_current->GetId();
        // Filling the menu and working out the first id both read the current item, so they stay
        // under the lock. Afterwards only the menu, the kind and the id are used.
        m_current->FillContextMenu(menu);
        firstAutoId = FirstAutoId(*m_current, menu);
    }
    // Set before TrackMenu, because that call does not return until the popup has closed.
    m_menuShown = 1;
    TrackMenu(kind, id, firstAutoId, menu, window, x, y);
}

void CContactListCtrl::TrackMenu(CCLItem::Kind kind, int id, int firstAutoId, const CMenuInfo& menu, HWND window,
                                 int x, int y)
{
    if (menu.Count() == 0)
        return;
    // BuildPopupMenu counts up this copy, so firstAutoId keeps its starting value for the lookup
    // in RunMenuCommand.
    int nextId = firstAutoId;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    if (!popup)
        return;
    // The tree may change while the menu is up: only kind and id are kept,
    // and the commands find their item again.
    int command = static_cast<int>(TrackPopupMenuEx(popup, TPM_RETURNCMD, x, y, window, nullptr));
    // With TPM_RETURNCMD the chosen id comes back as the result instead of as a WM_COMMAND
    // message. It is 0 when the user dismisses the menu or the call fails.
    if (command > 0)
        RunMenuCommand(kind, id, menu, static_cast<DWORD>(command), firstAutoId);
    // The popup is not attached to a window, so Windows would not free it by itself.
    DestroyMenu(popup);
}
