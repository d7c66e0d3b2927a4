/*
 * Maps a contact to its history file and hands the file work to CHistoryFile. Saving, loading,
 * counting and deleting all go through GetHistoryFile, where an empty path means the contact
 * cannot be resolved and ends the operation. Saving first asks the two switches, the contact's
 * group deciding which of them apply. The loaders pass raw records to ToItems, which turns them
 * into chat items under the current names.
 */
#include "CHistoryStore.h"

#include <mutex>
#include <set>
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
#include "HistoryNotices.h"
#include "ServiceGuids.h"

namespace {

// The cast is unchecked, so T must be the class registered under id. Without a services manager
// the result is null, and callers have to test it.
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

// True the first time it is asked about a file this run.
bool FirstFailureOf(const CJuxString& path)
{
    static std::mutex lock;
    // Never deleted, so the set is not destroyed while static objects are torn down at exit.
    static auto* told = new std::set<CJuxString>;
    std::lock_guard<std::mutex> guard(lock);
    // A path stays in the set even after a later save succeeds, so a second failure of the same
    // file is not told.
    return told->insert(path).second;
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
    // The result of the read is not checked: this 1 keeps saving on when the read stores nothing.
    char save = 1;
    settings->ReadByte(HistoryGuid, CJuxString(u"Hist Save"), &save);
    if (kind == 0)
        return save != 0;
    char notInList = 0;
    // Without this key the other contacts follow "Hist Save" alone. With it both must be set: save
    // 1 and notInList 0 give true for kind 0 but false for kind 1.
    if (!settings->ReadByte(HistoryGuid, CJuxString(u"Hist Save Not in list"), &notInList))
        return save != 0;
    return save != 0 && notInList != 0;
}

// Turning kind 1 on has no effect while "Hist Save" is 0, because IsHistoryEnabled needs both for
// that kind.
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
    // No separator is added here, so the folder must already end with one: "C:/App" would become
    // "C:/AppHistory".
    folder += CJuxString(u"History");
    // The result is ignored because the call also fails when the folder exists; a folder that
    // could not be made shows up later, when the file is opened.
    CreateDirectoryW(folder, nullptr);
    return folder + CJuxString(u"/") + name;
}

CJuxString CHistoryStore::GetHistoryFile(int contact)
{
    CJuxString path = GetHistoryPath(contact);
    if (path.GetLength() == 0 || !CHistoryFile::IsOtherVersion(path))
        return path;
    // Cuts the four characters of ".jhx": "P_me_bob.jhx" becomes "P_me_bob%v1.jhx". An escape puts
    // a hex digit after '%', so 'v' cannot come from a contact's name.
    return path.Substring(0, path.GetLength() - 4) + CJuxString(u"%v1.jhx");
}

int CHistoryStore::SaveHistoryMessage(int contact, int direction, unsigned time, const CJuxString& text, bool* stored)
{
    // Cleared before the early returns, so a caller can tell HistoryOk with saving off from a
    // message really written.
    if (stored)
        *stored = false;
    auto* list = Service<CContactList>(m_services, ContactListGuid);
    if (!list)
        return HistoryCannotOpen;
    int kind = list->GetContactGroup(contact) == 0 ? 1 : 0;
    if (!IsHistoryEnabled(kind))
        return HistoryOk;
    CJuxString path = GetHistoryFile(contact);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    CJuxString name = Property(list, contact, u"Account name");
    CJuxString alias = Property(list, contact, u"CL Alias");
    const CJuxString who = alias.GetLength() ? alias : name;
    CHistoryFile::MovedAside aside;
    int result = CHistoryFile::Append(path, name, alias, time, direction, text, &aside);
    // Taken straight after Append, since building the first notice or running the callback could
    // change the thread's last error.
    const DWORD error = GetLastError();
    if (aside.path.GetLength() > 0 && m_warn)
        m_warn(HistoryMovedAsideNotice(who, aside.path, aside.keptMessages));
    // FirstFailureOf comes last because it marks the path as told; without a callback the path
    // must stay unmarked.
    if (result != HistoryOk && m_warn && FirstFailureOf(path))
        m_warn(HistoryNotSavedNotice(who, path, error));
    if (stored)
        *stored = result == HistoryOk;
    return result;
}

int CHistoryStore::Load(int contact, int last, std::vector<HistoryItem>& items, const CJuxString& ownName,
                        int* firstMessage)
{
    CJuxString path = GetHistoryFile(contact);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    std::vector<HistoryRecord> records;
    int result = CHistoryFile::Read(path, last, records, nullptr, firstMessage);
    // Runs whatever the result is, so records read before an error still reach the caller.
    ToItems(contact, records, items, ownName);
    return result;
}

void CHistoryStore::ToItems(int contact, const std::vector<HistoryRecord>& records, std::vector<HistoryItem>& items,
                            const CJuxString& ownName)
{
    // The names stored in the file are not shown: the contact's current alias is.
    CJuxString alias = Property(Service<CContactList>(m_services, ContactListGuid), contact, u"CL Alias");
    // New items go after those already in the vector, so its present size counts too.
    items.reserve(items.size() + records.size());
    for (const HistoryRecord& record : records) {
        HistoryItem item;
        // Any direction other than 1 is shown as received.
        bool sent = record.direction == 1;
        item.kind = sent ? 1 : 0;
        item.image = sent ? 23 : 22;
        item.sender = sent ? ownName : alias;
        item.timeText = CJuxString(u"(") + CTime(static_cast<DWORD>(record.time)).GetShortDateString() +
                        CJuxString(u")");
        // 65001 is the UTF-8 code page, the encoding of the stored text.
        item.text = CJuxString(record.text.data(), static_cast<int>(record.text.size()), 65001);
        items.push_back(item);
    }
}

int CHistoryStore::LoadRange(int contact, int first, int count, std::vector<HistoryItem>& items,
                             const CJuxString& ownName)
{
    CJuxString path = GetHistoryFile(contact);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    std::vector<HistoryRecord> records;
    int result = CHistoryFile::ReadRange(path, first, count, records);
    ToItems(contact, records, items, ownName);
    return result;
}

int CHistoryStore::CountHistory(int contact, int& records, int& messages)
{
    // Zeroed first, so both counts are defined when the path is empty.
    records = messages = 0;
    CJuxString path = GetHistoryFile(contact);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    return CHistoryFile::Count(path, records, messages);
}

bool CHistoryStore::IsSaved(int contact)
{
    auto* list = Service<CContactList>(m_services, ContactListGuid);
    // True does not promise a save: the contact may still have no path.
    return list && IsHistoryEnabled(list->GetContactGroup(contact) == 0 ? 1 : 0);
}

int CHistoryStore::LoadHistory(int contact, std::vector<HistoryItem>& items, const CJuxString& ownName)
{
    return Load(contact, -1, items, ownName, nullptr);
}

int CHistoryStore::LoadLastHistory(int contact, int n, std::vector<HistoryItem>& items, const CJuxString& ownName,
                                   int* firstMessage)
{
    // A negative n becomes 0 because Load takes -1 as "everything".
    return Load(contact, n < 0 ? 0 : n, items, ownName, firstMessage);
}

// The file shown is deleted; a file of another version stays.
bool CHistoryStore::DeleteHistory(int contact)
{
    CJuxString path = GetHistoryFile(contact);
    return path.GetLength() != 0 && CHistoryFile::Delete(path);
}
