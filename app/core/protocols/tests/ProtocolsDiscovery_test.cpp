// Finding the protocol plug-ins in Protos/ beside the program.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CPluginModule.h"
#include "ProtocolsTestSupport.h"

namespace fs = std::filesystem;
using namespace ProtocolsTest;

namespace {

// Checks which libraries beside the program become protocols and which are refused. The first
// tests run the manager against the Protos folder, into which they put extra entries and take them
// out again; the last ones ask CPluginModule::IsTrusted directly about files made for the purpose.
// Both levels matter, since the scan must skip a refused library without giving up the rest.
class DiscoveryTest : public ProtocolsFixture {};

TEST_F(DiscoveryTest, RegistersCompletePluginsInGuidOrderFirstFolderWinning)
{
    // Protos holds Alpha, Beta, Broken (no DestroyAccount) and Gamma (Beta's GUID again).
    CProtocolsManager& protocols = Start();
    // Start has already scanned, so this is a repeat: the result stays 2 and does not add up to 4.
    EXPECT_EQ(protocols.ScanProtocols(), 2);
    ASSERT_EQ(protocols.GetProtocolCount(), 2);

    Protocols::ProtocolInfo first = protocols.GetProtocolByIndex(0);
    Protocols::ProtocolInfo second = protocols.GetProtocolByIndex(1);
    EXPECT_TRUE(first.guid == AlphaGuid);
    EXPECT_EQ(Utf8(first.name), "protocols_test_alpha");
    EXPECT_EQ(Utf8(first.picture), "test_proto.png");
    EXPECT_TRUE(second.guid == BetaGuid);
    EXPECT_EQ(Utf8(second.name), "protocols_test_beta");

    const ProtocolRecord* record = protocols.FindProtocol(BetaGuid);
    ASSERT_NE(record, nullptr);
    // Gamma carries the same GUID, so the path tells which of the two folders was registered.
    EXPECT_EQ(Utf8(record->libraryPath), beta.Path());
    EXPECT_EQ(protocols.FindProtocol(JUX_GUID{}), nullptr);
    EXPECT_EQ(protocols.FindProtocol(PluginGuid(0x50)), nullptr);  // Broken

    // The nearest indexes outside the valid range 0 to 1; both must give an empty record.
    for (int index : {-1, 2}) {
        Protocols::ProtocolInfo empty = protocols.GetProtocolByIndex(index);
        EXPECT_TRUE(empty.guid == JUX_GUID{});
        EXPECT_EQ(empty.name.GetLength(), 0);
        EXPECT_EQ(empty.authors.GetLength(), 0);
    }
    // The scan leaves no library loaded.
    EXPECT_FALSE(alpha.IsLoaded());
    EXPECT_FALSE(beta.IsLoaded());
}

TEST_F(DiscoveryTest, IgnoresFilesMisnamedLibrariesAndFoldersOthersCanWrite)
{
    fs::path protos = ProgramDir() + "Protos";
    fs::path stray = protos / "Stray.so";                // a file, not a folder
    fs::path misnamed = protos / "Misnamed";             // holds Bar.so, not Misnamed.so
    fs::path open = protos / "Aaa";                      // met before Beta, writable by all
    std::ofstream(stray) << "x";
    // A second copy of Alpha, which the scan passes over because the file name does not match the
    // folder.
    fs::create_directory(misnamed);
    fs::copy_file(alpha.Path(), misnamed / "Bar.so", fs::copy_options::overwrite_existing);
    fs::create_directory(open);
    ::chmod(open.c_str(), 0777);
    // A working library under the right name: if its folder were accepted, it would take Beta's
    // GUID and betaPath would point here.
    fs::copy_file(beta.Path(), open / "Aaa.so", fs::copy_options::overwrite_existing);

    CProtocolsManager& protocols = Start();
    int count = protocols.GetProtocolCount();
    const ProtocolRecord* record = protocols.FindProtocol(BetaGuid);
    // Copied out as text; a missing record becomes an empty path, which fails the comparison below
    // instead of crashing.
    std::string betaPath = record ? Utf8(record->libraryPath) : "";

    // The extras go before the checks, because other tests scan the same program folder.
    fs::remove(stray);
    fs::remove_all(misnamed);
    fs::remove_all(open);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(betaPath, beta.Path());
}

TEST_F(DiscoveryTest, NoProgramFolderMeansNoPlugins)
{
    // Never falls back to loading libraries from the working folder.
    CJuxString unknown;
    // Built directly and not through Start, to hand over an empty program folder.
    CProtocolsManager protocols(services.get(), {}, &unknown);
    EXPECT_EQ(protocols.GetProtocolCount(), 0);
    EXPECT_EQ(protocols.AddAccount(AlphaGuid), 0);
}

// One combination of modes for the three levels that decide: Protos, the plug-in's folder and the
// library.
struct TrustCase {
    const char* what;
    mode_t protosMode;
    mode_t folderMode;
    mode_t libraryMode;
    bool trusted;
};

class PluginTrustTest : public ::testing::TestWithParam<TrustCase> {};

TEST_P(PluginTrustTest, RefusesLibrariesOthersCouldReplace)
{
    const TrustCase& c = GetParam();
    // The process id keeps test runs at the same time apart.
    fs::path root = fs::temp_directory_path() / ("jux-trust-" + std::to_string(::getpid()));
    fs::path folder = root / "Protos" / "X";
    fs::create_directories(folder);
    fs::path library = folder / "X.so";
    // Not a real library: the check has to decide from the file system alone, without loading it.
    std::ofstream(library) << "x";
    ::chmod(library.c_str(), c.libraryMode);
    ::chmod(folder.c_str(), c.folderMode);
    ::chmod((root / "Protos").c_str(), c.protosMode);

    EXPECT_EQ(CPluginModule::IsTrusted(CJuxString(library.c_str(), 65001)), c.trusted) << c.what;
    fs::remove_all(root);
}

// Each refused row differs from the first in one mode only, so a failure points to the level that
// was not checked. Write permission for the group is enough to refuse, as 0664 against 0644 shows.
INSTANTIATE_TEST_SUITE_P(Modes, PluginTrustTest,
                         ::testing::Values(TrustCase{"owner only", 0755, 0755, 0644, true},
                                           TrustCase{"library writable by all", 0755, 0755, 0666, false},
                                           TrustCase{"library writable by group", 0755, 0755, 0664, false},
                                           TrustCase{"folder writable by all", 0755, 0777, 0644, false},
                                           TrustCase{"plug-in folder writable by group", 0775, 0755, 0644, false}));

TEST(PluginTrust, MissingLibraryIsNotTrusted)
{
    EXPECT_FALSE(CPluginModule::IsTrusted(CJuxString(u"/nonexistent/Protos/X/X.so")));
    EXPECT_FALSE(CPluginModule::IsTrusted(CJuxString()));
}

}  // namespace
