// The settings of one Jabber account, kept by the protocols manager under the
// account's number. A getter gives the default when the key is missing or the
// manager cannot be reached; a setter without the manager does nothing.
//
// The password is stored protected with the platform's data protection; a
// value found in the clear (an older file) is read and stored protected again.
//
// Any thread may call: the protocols manager guards the values.
#pragma once

#include "CJuxString.h"

class CProtocolsManager;

namespace Services {
class CServicesManager;
}

namespace JabberKeys {
inline constexpr const char16_t* Name = u"Account name";
inline constexpr const char16_t* Password = u"Account password";
inline constexpr const char16_t* Server = u"Account server";
inline constexpr const char16_t* Port = u"Account port";
inline constexpr const char16_t* Resource = u"Account resource";
inline constexpr const char16_t* Ssl = u"SSL";
inline constexpr const char16_t* Compression = u"Compression";
// 1: the connection goes to the manual host and port; 0 (a new account):
// to the account's server and port.
inline constexpr const char16_t* Manual = u"Manual connection settings";
inline constexpr const char16_t* ManualServer = u"Manual connection server";
inline constexpr const char16_t* ManualPort = u"Manual connection port";
// 1: PLAIN may be sent over a connection without SSL.
inline constexpr const char16_t* AllowPlain = u"Allow PLAIN without SSL";
}  // namespace JabberKeys

class JabberSettings {
public:
    static constexpr const char16_t* DefaultServer = u"jabber.org";
    static constexpr const char16_t* DefaultConnectionHost = u"jabber.org";
    static constexpr const char16_t* DefaultResource = u"Jux PDA";
    static constexpr int DefaultPort = 5222;

    JabberSettings(Services::CServicesManager* services, int accountNumber)
        : m_services(services), m_account(accountNumber) {}

    CJuxString GetName() const { return GetString(JabberKeys::Name, u""); }
    void SetName(const CJuxString& value) const { SetString(JabberKeys::Name, value); }
    CJuxString GetPassword() const;
    void SetPassword(const CJuxString& value) const;
    CJuxString GetServer() const { return GetString(JabberKeys::Server, DefaultServer); }
    void SetServer(const CJuxString& value) const { SetString(JabberKeys::Server, value); }
    int GetPort() const { return GetDword(JabberKeys::Port, DefaultPort); }
    void SetPort(int value) const { SetDword(JabberKeys::Port, value); }
    CJuxString GetResource() const { return GetString(JabberKeys::Resource, DefaultResource); }
    void SetResource(const CJuxString& value) const { SetString(JabberKeys::Resource, value); }
    bool GetSsl() const { return GetByte(JabberKeys::Ssl, 0) != 0; }
    void SetSsl(bool value) const { SetByte(JabberKeys::Ssl, value); }
    bool GetCompression() const { return GetByte(JabberKeys::Compression, 1) != 0; }
    void SetCompression(bool value) const { SetByte(JabberKeys::Compression, value); }
    bool GetManual() const { return GetByte(JabberKeys::Manual, 0) != 0; }
    void SetManual(bool value) const { SetByte(JabberKeys::Manual, value); }
    CJuxString GetManualServer() const { return GetString(JabberKeys::ManualServer, DefaultConnectionHost); }
    void SetManualServer(const CJuxString& value) const { SetString(JabberKeys::ManualServer, value); }
    int GetManualPort() const { return GetDword(JabberKeys::ManualPort, DefaultPort); }
    void SetManualPort(int value) const { SetDword(JabberKeys::ManualPort, value); }
    bool GetAllowPlain() const { return GetByte(JabberKeys::AllowPlain, 0) != 0; }
    void SetAllowPlain(bool value) const { SetByte(JabberKeys::AllowPlain, value); }

    // "Account name" + "@" + "Account server"; empty without a name.
    CJuxString GetOwnJid() const;
    // Where the connection goes: the manual host and port when they are on,
    // else the account's server and port.
    CJuxString GetConnectionHost() const { return GetManual() ? GetManualServer() : GetServer(); }
    int GetConnectionPort() const { return GetManual() ? GetManualPort() : GetPort(); }

    CJuxString GetString(const char16_t* key, const char16_t* fallback) const;
    void SetString(const char16_t* key, const CJuxString& value) const;
    int GetDword(const char16_t* key, int fallback) const;
    void SetDword(const char16_t* key, int value) const;
    int GetByte(const char16_t* key, int fallback) const;
    void SetByte(const char16_t* key, int value) const;

private:
    CProtocolsManager* Manager() const;

    Services::CServicesManager* m_services;
    int m_account;
};
