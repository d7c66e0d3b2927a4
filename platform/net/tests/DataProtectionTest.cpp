/*
 * Tests CryptProtectData and CryptUnprotectData together with the key file they depend on. The
 * fixture points XDG_CONFIG_HOME at a temporary folder, so the key is created there and a test can
 * inspect it, swap it for another or change its permissions. The cases cover the round trip,
 * damaged or foreign blocks, and a key that others could reach.
 */
#include "NetTestPeers.h"
#include "wincrypt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace jux::nettest;

namespace {

class DataProtection : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    static std::string Protect(const std::string& text)
    {
        // DATA_BLOB has a non-const pointer, hence the const_cast; the input is meant to be read
        // and not written.
        DATA_BLOB in{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
        DATA_BLOB out{};
        EXPECT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
        std::string blob(reinterpret_cast<char*>(out.pbData), out.cbData);
        CryptFreeDataBlob(&out);
        return blob;
    }

    // On failure text is left untouched and there is no output block to free.
    static bool Unprotect(const std::string& blob, std::string& text)
    {
        DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) {
            return false;
        }
        text.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
        CryptFreeDataBlob(&out);
        return true;
    }

    TempDir m_dir;
};

}  // namespace

TEST_F(DataProtection, RoundTripUnderAPrivateKeyFile)
{
    // The first secret has bytes outside ASCII, the second has no bytes at all; both must come
    // back exactly.
    for (std::string secret : {std::string("p\xC3\xA4ss w0rd"), std::string()}) {
        std::string blob = Protect(secret);
        EXPECT_EQ(std::string::npos, blob.find("w0rd"));
        std::string back;
        ASSERT_TRUE(Unprotect(blob, back));
        EXPECT_EQ(secret, back);
    }
    struct stat info {};
    ASSERT_EQ(0, stat(m_dir.File("jux/protect.key").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_EQ(32, info.st_size);
}

TEST_F(DataProtection, ForeignOrDamagedBlocksDoNotUnprotect)
{
    std::string blob = Protect("secret");
    std::string flipped = blob;
    // One changed bit in the middle must be enough for the block to be refused.
    flipped[flipped.size() / 2] ^= 0x01;
    std::string text;
    EXPECT_FALSE(Unprotect(flipped, text));
    EXPECT_FALSE(Unprotect("secret", text));
    // A block cut short has to fail cleanly too.
    EXPECT_FALSE(Unprotect(blob.substr(0, 10), text));

    // Another user's key (another folder) cannot open it.
    TempDir other;
    setenv("XDG_CONFIG_HOME", other.Path().c_str(), 1);
    EXPECT_FALSE(Unprotect(blob, text));
}

// A key that others can read, or that sits in a folder others can enter,
// protects nothing: it is not used, and what it sealed stays sealed.
TEST_F(DataProtection, KeyOthersCanReachIsNotUsed)
{
    // Sealing first also creates the key file and its folder, which the chmod calls below need.
    std::string blob = Protect("secret");
    std::string key = m_dir.File("jux/protect.key");
    std::string folder = m_dir.File("jux");
    struct Case {
        const char* what;
        mode_t keyMode;
        mode_t folderMode;
    } cases[] = {
        {"key readable by others", 0644, 0700},
        {"key readable by the group", 0640, 0700},
        {"folder open to others", 0600, 0755},
    };
    // Both modes are set in each round, which undoes the previous case and leaves one fault at a
    // time.
    for (const Case& c : cases) {
        chmod(key.c_str(), c.keyMode);
        chmod(folder.c_str(), c.folderMode);
        std::string text;
        EXPECT_FALSE(Unprotect(blob, text)) << c.what;
        DATA_BLOB in{6, reinterpret_cast<BYTE*>(const_cast<char*>("secret"))};
        DATA_BLOB out{};
        // Protecting has to fail as well, rather than seal new data under an exposed key.
        EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            << c.what;
    }
    // With the modes restored the old block opens again, which shows that the refusals neither
    // replaced nor removed the key.
    chmod(key.c_str(), 0600);
    chmod(folder.c_str(), 0700);
    std::string text;
    EXPECT_TRUE(Unprotect(blob, text));
    EXPECT_EQ("secret", text);
}
