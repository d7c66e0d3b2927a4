/*
 * Checks that proxy settings pass from one network manager to the next through the settings store.
 * A manager finds the store through the services object, so the tests create services, then the
 * store, then the manager. The fixture gives each test its own folder for the settings file and
 * for the key that protects the password. The tests follow a full save and load, a load under a
 * different key, a start without stored values, and the takeover of a password stored as plain
 * text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CNetworkManager.h"
#include "CServicesManager.h"
#include "CProtectedText.h"
#include "CSettingsManager.h"
#include "NetTestPeers.h"
#include "ServiceGuids.h"

using namespace jux::nettest;

namespace {

class ProxySettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The password key depends on this folder, so it has to be set before a manager is
        // created.
        setenv("XDG_CONFIG_HOME", m_dir.File("config").c_str(), 1);
        m_path = CJuxString(m_dir.File("settings.jux").c_str(), 65001);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    // Asks for the size first and then reads exactly that many bytes. A missing value gives a
    // 9-character marker, which is too short for the caller's check for more than 16 bytes.
    static std::string Binary(CSettingsManager& store, const char16_t* key)
    {
        int size = 0;
        if (!store.ReadSize(NetworkServiceGuid, CJuxString(key), &size)) {
            return "<missing>";
        }
        std::string bytes(static_cast<size_t>(size), '\0');
        unsigned length = static_cast<unsigned>(size);
        store.ReadBinary(NetworkServiceGuid, CJuxString(key), bytes.data(), &length);
        return bytes;
    }

    TempDir m_dir;
    CJuxString m_path;
};

}  // namespace

TEST_F(ProxySettings, SavedOnDestructionAndLoadedBackWithTheirPassword)
{
    ConnectionSettings saved;
    saved.proxyType = ConnectionSettings::ProxySocks5;
    saved.proxyHost = CJuxString(u"proxy.lan");
    saved.proxyPort = 1080;
    saved.proxyAuthentication = 1;
    saved.proxyLogin = CJuxString(u"alice");
    // The Cyrillic letters show whether text outside ASCII survives the round trip, and the ASCII
    // part is what the search for clear text looks for.
    saved.proxyPassword = CJuxString(u"s3cret \u043f\u0430\u0440\u043e\u043b\u044c");
    {
        Services::CServicesManager services;
        CSettingsManager store(services, m_path);
        {
            // The settings are written when this manager is destroyed, so the inner scope must end
            // before the store is read.
            CNetworkManager net(services);
            net.SetDefaultSettings(saved);
        }
        std::string stored = Binary(store, u"Proxy password");
        EXPECT_GT(stored.size(), 16u);
        EXPECT_EQ(std::string::npos, stored.find("s3cret")) << "the password is stored in the clear";
        char type = 0;
        int port = 0;
        ASSERT_TRUE(store.ReadByte(NetworkServiceGuid, CJuxString(u"Proxy type"), &type));
        ASSERT_TRUE(store.ReadDword(NetworkServiceGuid, CJuxString(u"Proxy port"), &port));
        // The literal 3 pins the number in the file, so a renumbered constant cannot go unnoticed.
        EXPECT_EQ(3, type);
        EXPECT_EQ(1080, port);
    }
    // Services, store and manager are all new here, so the loaded values can only have come from
    // the file.
    Services::CServicesManager services;
    CSettingsManager store(services, m_path);
    CNetworkManager net(services);
    ConnectionSettings loaded = net.GetDefaultSettings();
    EXPECT_EQ(saved.proxyType, loaded.proxyType);
    EXPECT_TRUE(saved.proxyHost == loaded.proxyHost);
    EXPECT_EQ(saved.proxyPort, loaded.proxyPort);
    EXPECT_EQ(1, loaded.proxyAuthentication);
    EXPECT_TRUE(saved.proxyLogin == loaded.proxyLogin);
    EXPECT_TRUE(saved.proxyPassword == loaded.proxyPassword);

    // Under another user's key the stored value does not open and is not
    // taken for the password.
    TempDir otherUser;
    setenv("XDG_CONFIG_HOME", otherUser.Path().c_str(), 1);
    // It shares the store with the manager above and differs only in the key folder, so the login
    // still loads while the password stays empty.
    CNetworkManager other(services);
    EXPECT_EQ(0, other.GetDefaultSettings().proxyPassword.GetLength());
    EXPECT_TRUE(saved.proxyLogin == other.GetDefaultSettings().proxyLogin);
}

TEST_F(ProxySettings, OlderPlainValuesAndMissingKeys)
{
    Services::CServicesManager services;
    {
        CNetworkManager withoutStore(services);  // nothing to load or save
        EXPECT_EQ(0, withoutStore.GetDefaultSettings().proxyType);
    }
    CSettingsManager store(services, m_path);
    {
        CNetworkManager net(services);
        ConnectionSettings defaults = net.GetDefaultSettings();
        EXPECT_EQ(0, defaults.proxyType);
        EXPECT_EQ(0, defaults.proxyPort);
        EXPECT_EQ(0, defaults.proxyAuthentication);
        EXPECT_EQ(0, defaults.proxyHost.GetLength());
        EXPECT_EQ(0, defaults.proxyPassword.GetLength());
    }
    // The length of "legacy" without a terminating zero. The values are written after the manager
    // above is gone, because its save on destruction could replace them.
    int size = 6;
    char auth = 2;
    store.WriteBinary(NetworkServiceGuid, CJuxString(u"Proxy password"), "legacy", &size);
    store.WriteByte(NetworkServiceGuid, CJuxString(u"Proxy auth"), &auth);
    CNetworkManager net(services);
    ConnectionSettings loaded = net.GetDefaultSettings();
    EXPECT_TRUE(loaded.proxyPassword == u"legacy");
    // The stored 2 loads as 1, so the flag is normalised on reading.
    EXPECT_EQ(1, loaded.proxyAuthentication);

    // The plain value is protected as soon as it is read, not at some later save.
    std::vector<unsigned char> stored(64);
    // Goes in as the room in the buffer and comes back as the bytes read, which the resize below
    // relies on.
    unsigned length = static_cast<unsigned>(stored.size());
    ASSERT_TRUE(store.ReadBinary(NetworkServiceGuid, CJuxString(u"Proxy password"), stored.data(), &length));
    stored.resize(length);
    EXPECT_EQ(std::string::npos, std::string(stored.begin(), stored.end()).find("legacy"));
    EXPECT_TRUE(CProtectedText::Unprotect(stored.data(), static_cast<int>(length)) == u"legacy");
}
