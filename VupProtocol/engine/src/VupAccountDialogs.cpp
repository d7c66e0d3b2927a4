// The add-contact and authorization-request dialogs of the account's menus.
// A dialog runs modally on the GUI thread, where the menu ran; the groups it
// offers and the request it ends with go through the account's queue, whose
// thread alone reads and changes the server-side list.
#include "AddContactDialog.h"
#include "AuthRequestDialog.h"
#include "CEventArgInt.h"
#include "CEventArgString.h"
#include "CServicesManager.h"
#include "CSnacAuthRequest.h"
#include "CVupPlugin.h"
#include "ServiceGuids.h"
#include "VupAccount.h"
#include "VupEngineEvents.h"

namespace {

// An authorization request asked for by the user carries this request id.
constexpr DWORD kAuthRequestId = 24;

// The group names the add-contact dialog offers (filled on the queue thread
// while the GUI thread waits), or the contact it asks to add.
class CAddContactArg final : public CEventArg {
public:
    CJuxArray<CJuxString> groups{10};
    CJuxString accountName;
    CJuxString contactName;
    CJuxString group;

protected:
    ~CAddContactArg() override = default;
};

}  // namespace

void VupAccount::ShowAddContactDialog(const CJuxString& accountName, const CJuxString& contactName,
                                      const CJuxString& group)
{
    if (!m_env.services || !m_queueId)
        return;
    auto* query = new CAddContactArg();
    query->AddRef();  // the answer is read after the queue let it go
    const int answered = m_env.services->PostEvent(m_queueId, VupProtocolGuid, CJuxString(VupEvents::GetGroupNames),
                                                   query, nullptr, true);
    CJuxArray<CJuxString> groups(10);
    if (answered == 1)
        groups = query->groups;
    query->Release();
    if (answered != 1)
        return;
    AddContactDialog dialog(GetActiveWindow(), accountName, contactName, group, groups);
    if (dialog.DoModal() != IDOK)
        return;
    auto* add = new CAddContactArg();
    add->accountName = dialog.GetAccountName();
    add->contactName = dialog.GetContactName();
    add->group = dialog.GetGroup();
    m_env.services->PostEvent(m_queueId, VupProtocolGuid, CJuxString(VupEvents::AddContact), add, nullptr, false);
}

void VupAccount::ShowAuthRequestDialog(int contact)
{
    if (!m_env.services || !m_queueId)
        return;
    AuthRequestDialog dialog(GetActiveWindow(), CVupPlugin::Instance().Text(35, "Please authorize my request."));
    if (dialog.DoModal() != IDOK)
        return;
    m_env.services->PostEvent(m_queueId, VupProtocolGuid, CJuxString(VupEvents::RequestAuth),
                              new CEventArgInt(contact), CreateStringEventArg(dialog.GetReason()), false);
}

int VupAccount::OnDialogEvent(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    if (name == CJuxString(VupEvents::GetGroupNames)) {
        auto* query = static_cast<CAddContactArg*>(first);
        if (!query)
            return 0;
        for (const ServerListEntry& entry : m_itemList) {
            if (entry.item.type == ServerListItem::Group && entry.item.groupId != 0)
                query->groups.Append(entry.item.name);
        }
        return 1;
    }
    if (name == CJuxString(VupEvents::AddContact)) {
        auto* add = static_cast<CAddContactArg*>(first);
        if (!add)
            return 0;
        // The last group of that name, as the list was when the user chose.
        const ServerListEntry* group = nullptr;
        for (const ServerListEntry& entry : m_itemList) {
            if (entry.item.type == ServerListItem::Group && entry.item.groupId != 0 && entry.item.name == add->group)
                group = &entry;
        }
        if (group)
            AddContactItem(group->contactId, add->accountName, add->contactName);
        return 0;
    }
    if (name == CJuxString(VupEvents::RequestAuth)) {
        const int contact = first ? static_cast<int>(static_cast<CEventArgInt*>(first)->GetValue()) : 0;
        const ServerListEntry* entry = FindEntryByContactId(contact);
        if (!entry || !second)
            return 0;
        const CJuxString target = entry->item.name;
        const CJuxString reason = static_cast<CEventArgString*>(second)->GetString();
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacAuthRequest packet(sequence, kAuthRequestId, target, reason);
            return packet.Pack(buffer);
        });
    }
    return 0;
}
