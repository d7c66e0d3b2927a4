// The settings of one Vup account, each with its default: login name and
// password digest, login server, server rotation, keep-alive, list loading,
// extended status and the privacy auto-switch.
//
// The password is never stored: its MD5 digest is, protected with the
// platform's per-user data protection. An older unprotected 16-byte digest is
// still read.
#pragma once

#include <windows.h>

#include <vector>

#include "CJuxString.h"

class IVupSettingsStore;

class CVupAccountSettings {
public:
    static constexpr int DigestSize = 16;
    static constexpr WORD DefaultPort = 5190;

    CVupAccountSettings(IVupSettingsStore& store, int accountNo) : m_store(store), m_accountNo(accountNo) {}

    // Where the values live (also for the account's other keys).
    IVupSettingsStore& Store() { return m_store; }

    CJuxString GetAccountName();
    void SetAccountName(const CJuxString& name);
    // Fills digest with the stored digest; all zeros when none is stored.
    void GetPasswordDigest(BYTE digest[DigestSize]);
    // An empty text stores an empty value (no password). False when the
    // platform's data protection failed: nothing is stored, the old value stays.
    bool SetPassword(const CJuxString& password);
    // The stored form of a password (empty for an empty text); false when
    // the data protection failed.
    static bool ProtectPassword(const CJuxString& password, std::vector<BYTE>& stored);
    // Stores what ProtectPassword made.
    void SetProtectedPassword(const std::vector<BYTE>& stored);
    CJuxString GetServerName();
    void SetServerName(const CJuxString& host);
    WORD GetServerPort();
    void SetServerPort(WORD port);
    BYTE GetMoveServers();
    void SetMoveServers(BYTE on);
    BYTE GetLastServerIndex();
    void SetLastServerIndex(BYTE index);
    BYTE GetKeepAlive();
    void SetKeepAlive(BYTE on);
    BYTE GetLoadContactList();
    void SetLoadContactList(BYTE on);
    BYTE GetXStatusIndex();
    void SetXStatusIndex(BYTE index);
    BYTE GetAutoSwitchPrivacy();
    void SetAutoSwitchPrivacy(BYTE on);

    // Row texts of the extended statuses, keys "X%02X status name"/"desc".
    CJuxString GetXStatusText(unsigned row, bool description);
    void SetXStatusText(unsigned row, bool description, const CJuxString& text);

private:
    BYTE GetByte(const char16_t* key, BYTE fallback);
    void SetByte(const char16_t* key, BYTE value);

    IVupSettingsStore& m_store;
    int m_accountNo;
};
