// IVupSettingsStore over the protocols manager's account settings, fetched
// by its GUID at every call.
#pragma once

#include "IVupSettingsStore.h"

// Adapts the settings interface to the program's protocols manager, so account code can read and
// write values without knowing where they live. The only state is the services pointer; the
// manager is looked up through Manager() and not kept in a field.
class CProtocolsManager;
namespace Services {
class CServicesManager;
}

class CProtocolsSettingsStore final : public IVupSettingsStore {
public:
    explicit CProtocolsSettingsStore(Services::CServicesManager* services) : m_services(services) {}

    bool GetString(int account, const CJuxString& key, CJuxString& out) override;
    bool GetBinary(int account, const CJuxString& key, std::vector<BYTE>& out) override;
    bool GetWord(int account, const CJuxString& key, WORD& out) override;
    bool GetByte(int account, const CJuxString& key, BYTE& out) override;
    void SetString(int account, const CJuxString& key, const CJuxString& value) override;
    void SetBinary(int account, const CJuxString& key, const BYTE* data, int size) override;
    void SetWord(int account, const CJuxString& key, WORD value) override;
    void SetByte(int account, const CJuxString& key, BYTE value) override;

private:
    CProtocolsManager* Manager();

    // Borrowed: the class never deletes it, so it must outlive the store.
    Services::CServicesManager* m_services;
};
