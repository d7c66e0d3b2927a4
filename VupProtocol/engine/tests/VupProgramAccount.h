// A Vup account of the real program pointed at the scripted OSCAR server:
// the settings its options pages would store, number 10001 with the
// password "secret".
#pragma once

#include "CMD5.h"
#include "CProtocolsManager.h"
#include "wincrypt.h"

// False when the password could not be protected.
inline bool ConfigureVupAccount(CProtocolsManager& protocols, int account, int serverPort)
{
    protocols.SetAccountString(account, CJuxString(u"Account name"), CJuxString(u"10001"));
    BYTE digest[16];
    CMD5::Hash("secret", 6, digest);
    DATA_BLOB in{16, digest};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    const int size = static_cast<int>(out.cbData);
    protocols.SetAccountBinary(account, CJuxString(u"Account password"), out.pbData, &size);
    CryptFreeDataBlob(&out);
    protocols.SetAccountString(account, CJuxString(u"Server name"), CJuxString(u"127.0.0.1"));
    const short port = static_cast<short>(serverPort);
    protocols.SetAccountWord(account, CJuxString(u"Server port"), &port);
    const char off = 0;
    protocols.SetAccountByte(account, CJuxString(u"Move servers"), &off);
    return true;
}
