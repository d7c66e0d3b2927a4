/*
 * Reads and writes one account's settings by name in a settings store, supplying the defaults
 * where nothing is stored. The password takes a longer path: it is reduced to an MD5 digest, the
 * digest is encrypted with the data protection calls, and only the result is stored. Reading
 * reverses the encryption and yields the digest, so the password text cannot be had back from
 * here.
 */
#include "CVupAccountSettings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "CMD5.h"
#include "IVupSettingsStore.h"
#include "VupServers.h"
#include "VupText.h"
#include "wincrypt.h"

namespace {

const CJuxString kAccountName(u"Account name");
const CJuxString kPassword(u"Account password");
const CJuxString kServerName(u"Server name");
const CJuxString kServerPort(u"Server port");

// Builds the key for a row's name or description with the row as two hex digits: row 10 gives "X0A
// status name". Only the low byte counts, so row 256 shares its key with row 0.
CJuxString XStatusKey(unsigned row, bool description)
{
    char key[32];
    std::snprintf(key, sizeof key, description ? "X%02X status desc" : "X%02X status name", row & 0xFF);
    return CJuxString(key, 65001);
}

}  // namespace

CJuxString CVupAccountSettings::GetAccountName()
{
    CJuxString name;
    m_store.GetString(m_accountNo, kAccountName, name);
    return name;
}

void CVupAccountSettings::SetAccountName(const CJuxString& name) { m_store.SetString(m_accountNo, kAccountName, name); }

void CVupAccountSettings::GetPasswordDigest(BYTE digest[DigestSize])
{
    // Zeroed first, so a missing, empty or unreadable password gives an all-zero digest and not
    // leftover stack bytes.
    std::memset(digest, 0, DigestSize);
    std::vector<BYTE> stored;
    if (!m_store.GetBinary(m_accountNo, kPassword, stored) || stored.empty())
        return;
    DATA_BLOB in{static_cast<DWORD>(stored.size()), stored.data()};
    DATA_BLOB out{};
    if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        // The caller's buffer holds exactly DigestSize bytes, so a result of another length is not
        // copied and the digest stays zero.
        if (out.cbData == DigestSize)
            std::memcpy(digest, out.pbData, DigestSize);
        // The decrypted digest is overwritten before its memory is given back.
        std::memset(out.pbData, 0, out.cbData);
        CryptFreeDataBlob(&out);
        return;
    }
    // A digest stored before it was protected.
    if (stored.size() == DigestSize)
        std::memcpy(digest, stored.data(), DigestSize);
}

// Turns a password into the bytes to store, without storing them. An empty password succeeds with
// an empty result, which GetPasswordDigest later reads as no password; false means the encryption
// failed, and stored is then empty.
bool CVupAccountSettings::ProtectPassword(const CJuxString& password, std::vector<BYTE>& stored)
{
    stored.clear();
    if (password.GetLength() == 0)
        return true;
    // The digest is taken over the ANSI bytes, so another encoding here would change it for
    // passwords with non-ASCII characters.
    std::string bytes = VupText::Encode(password, VupText::CodePageAnsi);
    BYTE digest[DigestSize];
    CMD5::Hash(bytes.data(), static_cast<unsigned>(bytes.size()), digest);
    std::fill(bytes.begin(), bytes.end(), '\0');
    DATA_BLOB in{DigestSize, digest};
    DATA_BLOB out{};
    const bool ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out) != FALSE;
    std::memset(digest, 0, DigestSize);
    if (!ok)
        return false;  // never stored unprotected
    stored.assign(out.pbData, out.pbData + out.cbData);
    CryptFreeDataBlob(&out);
    return true;
}

// Expects the output of ProtectPassword and stores it unchanged; an empty vector is written as a
// value of size 0.
void CVupAccountSettings::SetProtectedPassword(const std::vector<BYTE>& stored)
{
    m_store.SetBinary(m_accountNo, kPassword, stored.empty() ? nullptr : stored.data(),
                      static_cast<int>(stored.size()));
}

bool CVupAccountSettings::SetPassword(const CJuxString& password)
{
    std::vector<BYTE> stored;
    // On failure nothing is written, so the password stored before stays in force.
    if (!ProtectPassword(password, stored))
        return false;
    SetProtectedPassword(stored);
    return true;
}

CJuxString CVupAccountSettings::GetServerName()
{
    CJuxString host;
    // An empty name counts as missing, so clearing the setting brings the default server back.
    if (!m_store.GetString(m_accountNo, kServerName, host) || host.GetLength() == 0)
        return VupServers::DefaultServerName();
    return host;
}

void CVupAccountSettings::SetServerName(const CJuxString& host) { m_store.SetString(m_accountNo, kServerName, host); }

WORD CVupAccountSettings::GetServerPort()
{
    // Preloaded because the result of GetWord is ignored: when no port is stored, the default is
    // what remains.
    WORD port = DefaultPort;
    m_store.GetWord(m_accountNo, kServerPort, port);
    return port;
}

void CVupAccountSettings::SetServerPort(WORD port) { m_store.SetWord(m_accountNo, kServerPort, port); }

// Shared by the one-byte settings below; the fallback is returned when the store has no value and
// leaves the variable as it was.
BYTE CVupAccountSettings::GetByte(const char16_t* key, BYTE fallback)
{
    BYTE value = fallback;
    m_store.GetByte(m_accountNo, CJuxString(key), value);
    return value;
}

void CVupAccountSettings::SetByte(const char16_t* key, BYTE value) { m_store.SetByte(m_accountNo, CJuxString(key), value); }

BYTE CVupAccountSettings::GetMoveServers() { return GetByte(u"Move servers", 1); }
void CVupAccountSettings::SetMoveServers(BYTE on) { SetByte(u"Move servers", on); }
BYTE CVupAccountSettings::GetLastServerIndex() { return GetByte(u"Last server index", 0); }
void CVupAccountSettings::SetLastServerIndex(BYTE index) { SetByte(u"Last server index", index); }
BYTE CVupAccountSettings::GetKeepAlive() { return GetByte(u"Keep alive", 1); }
void CVupAccountSettings::SetKeepAlive(BYTE on) { SetByte(u"Keep alive", on); }
BYTE CVupAccountSettings::GetLoadContactList() { return GetByte(u"Load cl", 1); }
void CVupAccountSettings::SetLoadContactList(BYTE on) { SetByte(u"Load cl", on); }
BYTE CVupAccountSettings::GetXStatusIndex() { return GetByte(u"X status", 0); }
void CVupAccountSettings::SetXStatusIndex(BYTE index) { SetByte(u"X status", index); }
BYTE CVupAccountSettings::GetAutoSwitchPrivacy() { return GetByte(u"Auto-switch privacy status", 1); }
void CVupAccountSettings::SetAutoSwitchPrivacy(BYTE on) { SetByte(u"Auto-switch privacy status", on); }

CJuxString CVupAccountSettings::GetXStatusText(unsigned row, bool description)
{
    CJuxString text;
    m_store.GetString(m_accountNo, XStatusKey(row, description), text);
    return text;
}

void CVupAccountSettings::SetXStatusText(unsigned row, bool description, const CJuxString& text)
{
    m_store.SetString(m_accountNo, XStatusKey(row, description), text);
}
