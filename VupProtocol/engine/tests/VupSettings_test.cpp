// Account settings with their defaults, the protected password digest, and
// the status words of the wire.
#include <gtest/gtest.h>

#include <cstring>

#include "CMD5.h"
#include "CVupAccountSettings.h"
#include "VupServers.h"
#include "VupStatus.h"
#include "VupTestSupport.h"

using VupTest::Text;
using VupTest::Utf8;

// Nothing is stored for account 3, so every getter has to fall back on its default.
TEST(VupSettings, DefaultsOfAnAccountWithoutSettings)
{
    VupTest::MemorySettings store;
    CVupAccountSettings settings(store, 3);
    EXPECT_EQ(Utf8(settings.GetServerName()), Utf8(VupServers::DefaultServerName()));
    EXPECT_EQ(settings.GetServerPort(), 5190);
    EXPECT_EQ(settings.GetMoveServers(), 1);
    EXPECT_EQ(settings.GetKeepAlive(), 1);
    EXPECT_EQ(settings.GetLoadContactList(), 1);
    EXPECT_EQ(settings.GetAutoSwitchPrivacy(), 1);
    EXPECT_EQ(settings.GetLastServerIndex(), 0);
    // A value of another width is not taken.
    store.SetByte(3, Text("Server port"), 7);
    // MemorySettings gives out a word only if exactly 2 bytes are stored. The single byte 7
    // therefore counts as missing, and the default port comes back.
    EXPECT_EQ(settings.GetServerPort(), 5190);
}

// Names under .example and these three address blocks are reserved for documentation, so a
// built-in entry can't lead to a real host.
TEST(VupSettings, BuiltInServersAreOnlyPlaceholders)
{
    CJuxArray<CJuxString> servers(10);
    VupServers::Fill(servers);
    ASSERT_EQ(servers.Count(), VupServers::Count);
    for (int i = 0; i < servers.Count(); ++i) {
        const std::string host = Utf8(servers[i]);
        const bool placeholder = host.ends_with(".vup.example") || host.starts_with("192.0.2.") ||
                                 host.starts_with("198.51.100.") || host.starts_with("203.0.113.");
        EXPECT_TRUE(placeholder) << host;
    }
}

// Follows the password through both stored forms: the protected one that SetPassword writes and
// the bare 16-byte digest.
TEST(VupSettings, PasswordIsStoredAsAProtectedDigestAndOldPlainDigestsStillRead)
{
    VupTest::MemorySettings store;
    CVupAccountSettings settings(store, 1);
    BYTE expected[16];
    CMD5::Hash("s3cret", 6, expected);

    settings.SetPassword(Text("s3cret"));
    const std::vector<BYTE> stored = store.Raw(1, "Account password");
    ASSERT_FALSE(stored.empty());
    const std::string raw(stored.begin(), stored.end());
    EXPECT_EQ(raw.find("s3cret"), std::string::npos);
    // Looks for the digest as well as the text, because the digest alone is what the getter gives
    // back and so must not lie open in the store.
    EXPECT_EQ(raw.find(std::string(reinterpret_cast<char*>(expected), 16)), std::string::npos);
    BYTE digest[16];
    settings.GetPasswordDigest(digest);
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);
    // Setting the same password again replaces a protected value that already exists, and the
    // result must still read back.
    settings.SetPassword(Text("s3cret"));
    settings.GetPasswordDigest(digest);
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);

    store.SetBinary(1, Text("Account password"), expected, 16);  // as older versions wrote it
    // The buffer already holds the right digest from the check before. Overwriting it makes sure
    // that a getter which writes nothing fails the comparison.
    std::memset(digest, 0xEE, 16);
    settings.GetPasswordDigest(digest);
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);

    settings.SetPassword(CJuxString());
    settings.GetPasswordDigest(digest);
    EXPECT_EQ(std::memcmp(digest, std::vector<BYTE>(16, 0).data(), 16), 0);
}

// The number becomes two hex digits in the key, so 0x22 is stored under "X22" and not under its
// decimal 34. The flag selects the name (false) or the text (true).
TEST(VupSettings, ExtendedStatusTextsLiveUnderTwoHexDigitKeys)
{
    VupTest::MemorySettings store;
    CVupAccountSettings settings(store, 1);
    settings.SetXStatusText(0x22, false, Text("Reading"));
    settings.SetXStatusText(0x22, true, Text("a book"));
    CJuxString name;
    // Reads the store directly, since a round trip through the settings class would pass with any
    // key.
    ASSERT_TRUE(store.GetString(1, Text("X22 status name"), name));
    EXPECT_EQ(Utf8(name), "Reading");
    EXPECT_EQ(Utf8(settings.GetXStatusText(0x22, true)), "a book");
}

// The table holds the pairs that convert both ways without loss; the cases that work in one
// direction only, or combine bits, follow it.
TEST(VupStatusWords, CodesAndWordsBothWays)
{
    const struct {
        int code;
        WORD word;
    } table[] = {{2, 0x0000}, {3, 0x0100}, {5, 0x0020}, {6, 0x3000}, {7, 0x4000}, {8, 0x5000}, {9, 0x6000},
                 {10, 0x2001}, {11, 0x0001}, {12, 0x0004}, {13, 0x0010}, {14, 0x0002}};
    for (const auto& row : table) {
        EXPECT_EQ(VupStatusToWire(row.code), row.word) << row.code;
        EXPECT_EQ(VupStatusFromWire(row.word), row.code) << row.word;
    }
    // 4 shares the word 0x0100 with 3. That word reads back as 3, so 4 can't stand in the table.
    EXPECT_EQ(VupStatusToWire(4), 0x0100);
    // 0xFFFF is the answer for a code without a word, here 0 below the table's range and 15 above
    // it.
    EXPECT_EQ(VupStatusToWire(0), 0xFFFF);
    EXPECT_EQ(VupStatusToWire(15), 0xFFFF);
    // 0x0021 is 0x0020 (code 5) with 0x0001 (code 11), so the order in which bits are tested
    // decides. Likewise 0x0101 joins codes 3 and 11 and must give 11, while 0x2001 in the table
    // must give 10 although it contains 0x0001.
    EXPECT_EQ(VupStatusFromWire(0x0021), 5) << "free for chat wins over away";
    EXPECT_EQ(VupStatusFromWire(0x0101), 11);
}
