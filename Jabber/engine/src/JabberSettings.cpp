#include "JabberSettings.h"

#include <cstring>
#include <vector>

#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"
#include "wincrypt.h"

namespace {

bool Protect(const CJuxString& password, std::vector<BYTE>& stored)
{
    unsigned char* utf8 = password.GetBuffer(65001);
    if (!utf8)
        return false;
    DATA_BLOB in{static_cast<DWORD>(std::strlen(reinterpret_cast<char*>(utf8))), utf8};
    DATA_BLOB out{};
    bool ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out) != FALSE;
    std::memset(utf8, 0, in.cbData);
    password.FreeBuffer(utf8);
    if (ok) {
        stored.assign(out.pbData, out.pbData + out.cbData);
        CryptFreeDataBlob(&out);
    }
    return ok;
}

}  // namespace

CProtocolsManager* JabberSettings::Manager() const
{
    return m_services ? static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid)) : nullptr;
}

CJuxString JabberSettings::GetString(const char16_t* key, const char16_t* fallback) const
{
    CJuxString value;
    CProtocolsManager* manager = Manager();
    if (manager && manager->GetAccountString(m_account, CJuxString(key), value))
        return value;
    return CJuxString(fallback);
}

void JabberSettings::SetString(const char16_t* key, const CJuxString& value) const
{
    if (CProtocolsManager* manager = Manager())
        manager->SetAccountString(m_account, CJuxString(key), value);
}

int JabberSettings::GetDword(const char16_t* key, int fallback) const
{
    int value = fallback;
    CProtocolsManager* manager = Manager();
    if (manager && manager->GetAccountDword(m_account, CJuxString(key), &value))
        return value;
    return fallback;
}

void JabberSettings::SetDword(const char16_t* key, int value) const
{
    if (CProtocolsManager* manager = Manager())
        manager->SetAccountDword(m_account, CJuxString(key), &value);
}

int JabberSettings::GetByte(const char16_t* key, int fallback) const
{
    char value = 0;
    CProtocolsManager* manager = Manager();
    if (manager && manager->GetAccountByte(m_account, CJuxString(key), &value))
        return static_cast<unsigned char>(value);
    return fallback;
}

void JabberSettings::SetByte(const char16_t* key, int value) const
{
    char byte = static_cast<char>(value);
    if (CProtocolsManager* manager = Manager())
        manager->SetAccountByte(m_account, CJuxString(key), &byte);
}

CJuxString JabberSettings::GetPassword() const
{
    CProtocolsManager* manager = Manager();
    CJuxString key(JabberKeys::Password);
    int size = 0;
    if (!manager || !manager->GetAccountValueSize(m_account, key, &size) || size <= 0)
        return CJuxString();
    std::vector<BYTE> stored(static_cast<size_t>(size));
    unsigned got = static_cast<unsigned>(size);
    if (!manager->GetAccountBinary(m_account, key, stored.data(), &got))
        return CJuxString();
    DATA_BLOB in{got, stored.data()};
    DATA_BLOB out{};
    if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        CJuxString password(reinterpret_cast<const char*>(out.pbData), static_cast<int>(out.cbData), 65001);
        std::memset(out.pbData, 0, out.cbData);
        CryptFreeDataBlob(&out);
        return password;
    }
    // A value from before protection: taken as text and stored protected.
    CJuxString text(reinterpret_cast<const char*>(stored.data()), static_cast<int>(got), 65001);
    std::memset(stored.data(), 0, stored.size());
    SetPassword(text);
    return text;
}

void JabberSettings::SetPassword(const CJuxString& value) const
{
    CProtocolsManager* manager = Manager();
    if (!manager)
        return;
    CJuxString key(JabberKeys::Password);
    if (value.GetLength() == 0) {
        int none = 0;
        manager->SetAccountBinary(m_account, key, "", &none);
        return;
    }
    std::vector<BYTE> stored;
    if (!Protect(value, stored))
        return;  // never stored in the clear
    int size = static_cast<int>(stored.size());
    manager->SetAccountBinary(m_account, key, stored.data(), &size);
}

CJuxString JabberSettings::GetOwnJid() const
{
    CJuxString name = GetName();
    if (name.GetLength() == 0)
        return CJuxString();
    return name + CJuxString(u"@") + GetServer();
}
