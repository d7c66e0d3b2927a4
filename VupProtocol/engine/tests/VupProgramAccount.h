// Settings of a Vup account in the real program, as the option pages store
// them, pointing at the scripted OSCAR server on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CMD5.h"
#include "CProtocolsManager.h"
#include "wincrypt.h"

inline void ConfigureVupAccount(CProtocolsManager* protocols, int account, int port,
                                const std::string& name = "10001", const std::string& password = "secret")
{
    protocols->SetAccountString(account, CJuxString(u"Account name"), CJuxString(name.c_str(), 65001));
    BYTE digest[16];
    CMD5::Hash(password.data(), static_cast<int>(password.size()), digest);
    DATA_BLOB in{16, digest};
    DATA_BLOB out{};
    ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    const int size = static_cast<int>(out.cbData);
    protocols->SetAccountBinary(account, CJuxString(u"Account password"), out.pbData, &size);
    CryptFreeDataBlob(&out);
    protocols->SetAccountString(account, CJuxString(u"Server name"), CJuxString(u"127.0.0.1"));
    const short word = static_cast<short>(port);
    protocols->SetAccountWord(account, CJuxString(u"Server port"), &word);
    const char off = 0;
    protocols->SetAccountByte(account, CJuxString(u"Move servers"), &off);
}
