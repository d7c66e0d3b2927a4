#include "CHistoryStore.h"

#include <utility>
#include <vector>

#include <windows.h>

#include "AppDir.h"
#include "CContactList.h"
#include "CHistoryFile.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CTime.h"
#include "HistoryFileName.h"
#include "ServiceGuids.h"

namespace {

template <class T>
T* Service(Services::CServicesManager* services, const JUX_GUID& id)
{
    return services ? static_cast<T*>(services->GetClient(id)) : nullptr;
}

CJuxString Property(CContactList* list, int contact, const char16_t* key)
{
    CJuxString value;
    if (list)
        list->GetString(contact, CJuxString(key), value);
    return value;
}

}  // namespace

CHistoryStore::CHistoryStore(Services::CServicesManager* services, const CJuxString& programDir,
                             std::function<void(const CJuxString&)> warn)
    : m_services(services), m_programDir(programDir), m_warn(std::move(warn))
{
}

bool CHistoryStore::IsHistoryEnabled(int kind)
{
    auto* settings = Service<CSettingsManager>(m_services, SettingsServiceGuid);
    if (!settings)
        return true;
    char save = 1;
    settings->ReadByte(HistoryGuid, CJuxString(u"Hist Save"), &save);
    if (kind == 0)
        return save != 0;
    char notInList = 0;
    if (!settings->ReadByte(HistoryGuid, CJuxString(u"Hist Save Not in list"), &notInList))
        return save != 0;
    return save != 0 && notInList != 0;
}

void CHistoryStore::SetHistoryEnabled(int kind, bool value)
{
    auto* settings = Service<CSettingsManager>(m_services, SettingsServiceGuid);
    if (!settings)
        return;
    char byte = value ? 1 : 0;
    settings->WriteByte(HistoryGuid, CJuxString(kind == 0 ? u"Hist Save" : u"Hist Save Not in list"), &byte);
}

CJuxString CHistoryStore::GetHistoryPath(int contact)
{
    auto* list = Service<CContactList>(m_services, ContactListGuid);
    auto* protocols = Service<CProtocolsManager>(m_services, ProtocolsGuid);
    if (!list || !protocols)
        return CJuxString();
    unsigned account = list->GetContactAccount(contact);
    if (account == 0)
        return CJuxString();
    int accountNo = static_cast<int>(account);
    CJuxString name = MakeHistoryFileName(protocols->GetAccountProtocol(accountNo).name,
                                          protocols->GetAccountName(accountNo, false),
                                          Property(list, contact, u"Account name"));
    if (name.GetLength() == 0)
        return CJuxString();
    CJuxString folder = m_programDir.GetLength() ? m_programDir : GetAppDir();
    if (folder.GetLength() == 0)
        return CJuxString();
    folder += CJuxString(u"History");
    CreateDirectoryW(folder, nullptr);
    return folder + CJuxString(u"/") + name;
}

int CHistoryStore::SaveHistoryMessage(int contact, int direction, unsigned time, const CJuxString& text)
{
    auto* list = Service<CContactList>(m_services, ContactListGuid);
    if (!list)
        return HistoryCannotOpen;
    int kind = list->GetContactGroup(contact) == 0 ? 1 : 0;
    if (!IsHistoryEnabled(kind))
        return HistoryOk;
    CJuxString path = GetHistoryPath(contact);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    CJuxString name = Property(list, contact, u"Account name");
    CJuxString alias = Property(list, contact, u"CL Alias");
    CJuxString movedAside;
    int result = CHistoryFile::Append(path, name, alias, time, direction, text, &movedAside);
    if (movedAside.GetLength() > 0 && m_warn) {
        int slash = movedAside.GetLength();
        while (slash > 0 && movedAside.GetUnits()[slash - 1] != u'/')
            --slash;
        m_warn(CJuxString(u"The history of ") + (alias.GetLength() ? alias : name) +
               CJuxString(u" was damaged and could not be added to. It is kept as ") +
               movedAside.Substring(slash, movedAside.GetLength() - slash) +
               CJuxString(u" in the History folder; a new history was started."));
    }
    return result;
}

int CHistoryStore::Load(int contact, int last, std::vector<HistoryItem>& items, const CJuxString& ownName)
{
    CJuxString path = GetHistoryPath(contact);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    std::vector<HistoryRecord> records;
    int result = CHistoryFile::Read(path, last, records);
    ToItems(contact, records, items, ownName);
    return result;
}

void CHistoryStore::ToItems(int contact, const std::vector<HistoryRecord>& records, std::vector<HistoryItem>& items,
                            const CJuxString& ownName)
{
    // The names stored in the file are not shown: the contact's current alias is.
    CJuxString alias = Property(Service<CContactList>(m_services, ContactListGuid), contact, u"CL Alias");
    for (const HistoryRecord& record : records) {
        HistoryItem item;
        bool sent = record.direction == 1;
        item.kind = sent ? 1 : 0;
        item.image = sent ? 23 : 22;
        item.sender = sent ? ownName : alias;
        item.timeText = CJuxString(u"(") + CTime(static_cast<DWORD>(record.time)).GetShortDateString() +
                        CJuxString(u")");
        item.text = CJuxString(record.text.data(), static_cast<int>(record.text.size()), 65001);
        items.push_back(item);
    }
}

int CHistoryStore::LoadRange(int contact, int first, int count, std::vector<HistoryItem>& items,
                             const CJuxString& ownName)
{
    CJuxString path = GetHistoryPath(contact);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    std::vector<HistoryRecord> records;
    int result = CHistoryFile::ReadRange(path, first, count, records);
    ToItems(contact, records, items, ownName);
    return result;
}

int CHistoryStore::CountHistory(int contact, int& records, int& messages)
{
    records = messages = 0;
    CJuxString path = GetHistoryPath(contact);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    return CHistoryFile::Count(path, records, messages);
}

bool CHistoryStore::IsSaved(int contact)
{
    auto* list = Service<CContactList>(m_services, ContactListGuid);
    return list && IsHistoryEnabled(list->GetContactGroup(contact) == 0 ? 1 : 0);
}

int CHistoryStore::LoadHistory(int contact, std::vector<HistoryItem>& items, const CJuxString& ownName)
{
    return Load(contact, -1, items, ownName);
}

int CHistoryStore::LoadLastHistory(int contact, int n, std::vector<HistoryItem>& items, const CJuxString& ownName)
{
    return Load(contact, n < 0 ? 0 : n, items, ownName);
}

bool CHistoryStore::DeleteHistory(int contact)
{
    CJuxString path = GetHistoryPath(contact);
    return path.GetLength() != 0 && CHistoryFile::Delete(path);
}
