/*
 * Reads and writes the settings of one account through the protocols manager, which is looked up
 * anew on every call, so nothing is cached here. Without a manager the getters return their
 * fallback and the setters do nothing, and callers are not told of it. The password takes its own
 * path: it is stored as a protected binary value, and reading one that is still plain writes it
 * back through SetPassword.
 */
#include "JabberSettings.h"

#include <cstring>
#include <vector>

#include "CProtectedText.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"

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
    // Widened through unsigned char on return: a stored 200 comes back as 200, not as -56 where
    // char is signed.
    char value = 0;
    CProtocolsManager* manager = Manager();
    if (manager && manager->GetAccountByte(m_account, CJuxString(key), &value))
        return static_cast<unsigned char>(value);
    return fallback;
}

void JabberSettings::SetByte(const char16_t* key, int value) const
{
    // Keeps the low eight bits only, so 300 is stored as 44.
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
    // Passed by address, so Unprotect gets the length GetAccountBinary leaves here, not the size
    // asked for earlier.
    unsigned got = static_cast<unsigned>(size);
    if (!manager->GetAccountBinary(m_account, key, stored.data(), &got))
        return CJuxString();
    bool plain = false;
    CJuxString password = CProtectedText::Unprotect(stored.data(), static_cast<int>(got), &plain);
    // Wipes the stored bytes before the buffer is freed; the returned string is the caller's to
    // look after.
    std::memset(stored.data(), 0, stored.size());
    // A value from before protection is stored protected at once.
    if (plain)
        SetPassword(password);
    return password;
}

void JabberSettings::SetPassword(const CJuxString& value) const
{
    CProtocolsManager* manager = Manager();
    if (!manager)
        return;
    CJuxString key(JabberKeys::Password);
    // An empty password skips protection and is written with length zero, which GetPassword reads
    // back as an empty string.
    if (value.GetLength() == 0) {
        int none = 0;
        manager->SetAccountBinary(m_account, key, "", &none);
        return;
    }
    std::vector<BYTE> stored;
    if (!CProtectedText::Protect(value, stored))
        return;  // never stored in the clear
    int size = static_cast<int>(stored.size());
    manager->SetAccountBinary(m_account, key, stored.data(), &size);
}

CJuxString JabberSettings::GetOwnJid() const
{
    CJuxString name = GetName();
    // Without a name the result is empty rather than "@server"; an empty server is not checked and
    // would give "name@".
    if (name.GetLength() == 0)
        return CJuxString();
    return name + CJuxString(u"@") + GetServer();
}
