// Points a Vup account of the real program at the scripted OSCAR server:
// its number and password as the options pages store them, the server's
// address and port, and no server rotation.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CJuxString.h"
#include "CMD5.h"
#include "CProtocolsManager.h"
#include "wincrypt.h"

inline void ConfigureScriptedVupAccount(CProtocolsManager& protocols, int account, int port,
                                        const char16_t* number = u"10001", const char* password = "secret")
{
    protocols.SetAccountString(account, CJuxString(u"Account name"), CJuxString(number));
    BYTE digest[16];
    CMD5::Hash(password, static_cast<unsigned>(std::char_traits<char>::length(password)), digest);
    DATA_BLOB in{16, digest};
    DATA_BLOB out{};
    ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    const int size = static_cast<int>(out.cbData);
    protocols.SetAccountBinary(account, CJuxString(u"Account password"), out.pbData, &size);
    CryptFreeDataBlob(&out);
    protocols.SetAccountString(account, CJuxString(u"Server name"), CJuxString(u"127.0.0.1"));
    const short shortPort = static_cast<short>(port);
    protocols.SetAccountWord(account, CJuxString(u"Server port"), &shortPort);
    const char off = 0;
    protocols.SetAccountByte(account, CJuxString(u"Move servers"), &off);
}

// The same with the number and password as narrow text (numbers are ASCII).
inline void ConfigureVupAccount(CProtocolsManager* protocols, int account, int port,
                                const std::string& name = "10001", const std::string& password = "secret")
{
    const std::u16string number(name.begin(), name.end());
    ConfigureScriptedVupAccount(*protocols, account, port, number.c_str(), password.c_str());
}
