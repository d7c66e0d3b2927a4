/*
 * Passes account settings to and from the protocols manager, which is looked up through the
 * services manager on each call. Without a manager, reads return false and writes do nothing. A
 * failed read of a binary, word or byte value leaves the caller's output untouched, so a caller
 * can preload its default.
 */
#include "CProtocolsSettingsStore.h"

#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"

CProtocolsManager* CProtocolsSettingsStore::Manager()
{
    return m_services ? static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid)) : nullptr;
}

bool CProtocolsSettingsStore::GetString(int account, const CJuxString& key, CJuxString& out)
{
    CProtocolsManager* manager = Manager();
    return manager && manager->GetAccountString(account, key, out);
}

bool CProtocolsSettingsStore::GetBinary(int account, const CJuxString& key, std::vector<BYTE>& out)
{
    CProtocolsManager* manager = Manager();
    int size = 0;
    if (!manager || !manager->GetAccountValueSize(account, key, &size) || size < 0)
        return false;
    // The extra byte keeps data() a real pointer when the stored value has size 0.
    std::vector<BYTE> value(static_cast<size_t>(size) + 1);
    unsigned got = static_cast<unsigned>(size);
    // got goes in as the room offered and comes back as the length to keep; a length above the
    // size asked for first is refused.
    if (!manager->GetAccountBinary(account, key, value.data(), &got) || got > static_cast<unsigned>(size))
        return false;
    value.resize(got);
    out = std::move(value);
    return true;
}

bool CProtocolsSettingsStore::GetWord(int account, const CJuxString& key, WORD& out)
{
    CProtocolsManager* manager = Manager();
    short value = 0;
    if (!manager || !manager->GetAccountWord(account, key, &value))
        return false;
    // The manager takes signed shorts; the cast brings back the same 16 bits, so 40000, held as
    // -25536, reads as 40000 again.
    out = static_cast<WORD>(value);
    return true;
}

bool CProtocolsSettingsStore::GetByte(int account, const CJuxString& key, BYTE& out)
{
    CProtocolsManager* manager = Manager();
    char value = 0;
    if (!manager || !manager->GetAccountByte(account, key, &value))
        return false;
    out = static_cast<BYTE>(value);
    return true;
}

void CProtocolsSettingsStore::SetString(int account, const CJuxString& key, const CJuxString& value)
{
    if (CProtocolsManager* manager = Manager())
        manager->SetAccountString(account, key, value);
}

void CProtocolsSettingsStore::SetBinary(int account, const CJuxString& key, const BYTE* data, int size)
{
    if (CProtocolsManager* manager = Manager())
        manager->SetAccountBinary(account, key, data, &size);
}

void CProtocolsSettingsStore::SetWord(int account, const CJuxString& key, WORD value)
{
    short stored = static_cast<short>(value);
    if (CProtocolsManager* manager = Manager())
        manager->SetAccountWord(account, key, &stored);
}

void CProtocolsSettingsStore::SetByte(int account, const CJuxString& key, BYTE value)
{
    char stored = static_cast<char>(value);
    if (CProtocolsManager* manager = Manager())
        manager->SetAccountByte(account, key, &stored);
}
