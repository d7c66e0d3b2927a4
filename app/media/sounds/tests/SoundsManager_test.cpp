/*
 * Checks the sound manager's rules for registering, choosing, storing and playing alerts, without
 * making a sound. Hooks given to the manager record wave paths and buzzes in a Played struct
 * instead. SetUp puts a default scheme of four files into the test folder, and a test that needs
 * stored values opens the settings before it builds the manager. Restarts are imitated by ending
 * the manager's scope, closing the settings, opening them again and building a new manager on the
 * same folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "CPropertyBag.h"
#include "CProtocolsManager.h"
#include "CSoundsManager.h"
#include "CWaveFile.h"
#include "ServiceGuids.h"
#include "SoundPath.h"
#include "SoundsTestSupport.h"

namespace {

namespace fs = std::filesystem;

// What the hooks saw: wave paths in the order asked for, and the number of buzzes.
struct Played {
    std::vector<CJuxString> waves;
    int buzzes = 0;
};

// The hooks keep the bare pointer, so the Played struct must outlive the manager; the tests
// declare it first.
SoundsManagerHooks Record(Played* played) {
    return {[played](const CJuxString& wav) { played->waves.push_back(wav); }, [played] { ++played->buzzes; }};
}

// UTF-8 copy for comparing and printing; the buffer goes back to the string that made it.
std::string Str(const CJuxString& s) {
    unsigned char* b = s.GetBuffer(65001);
    std::string out = reinterpret_cast<const char*>(b);
    s.FreeBuffer(b);
    return out;
}

class SoundsManager : public SoundsTest {
protected:
    void SetUp() override {
        SoundsTest::SetUp();
        MakeScheme("Jux PDA sounds", {"start.wav", "in.wav", "out.wav", "online.wav"});
    }
    // Full path of a file in the default scheme, joined with '/' just as the manager is expected
    // to report it.
    std::string Scheme(const std::string& file) const {
        return Dir().string() + "/Sounds/Jux PDA sounds/" + file;
    }
};

TEST_F(SoundsManager, RegisteredSoundsStartAt1000AndAreFoundByOwnerAndCode) {
    const CJuxString dir = ProgramDir();
    CSoundsManager sounds(&m_services, &dir);
    EXPECT_EQ(m_services.GetClient(SoundsGuid), &sounds);
    const JUX_GUID plugin = ProtocolsGuid;
    SoundEntry entry{plugin, 7, Utf16("/x.wav"), 1};
    // Ids of registered sounds lie at 1000 and above, apart from the standard alerts 1 to 4.
    const unsigned first = sounds.RegisterSound(entry);
    EXPECT_GE(first, 1000u);
    EXPECT_EQ(sounds.RegisterSound(entry), 0u) << "same owner and code";
    // Owner and code together are the key, so a new code alone makes the same entry acceptable.
    entry.code = 8;
    EXPECT_EQ(sounds.RegisterSound(entry), first + 1);
    EXPECT_EQ(sounds.FindSound(plugin, 7), first);
    // Standard alerts are found the same way, under the core's GUID: code 177 is alert 2.
    EXPECT_EQ(sounds.FindSound(CoreGuid, 177), 2u);
    EXPECT_EQ(sounds.FindSound(plugin, 9), 0u);
    // Standard alerts cannot be unregistered; a registered one can, but only once.
    EXPECT_FALSE(sounds.UnregisterSound(4));
    EXPECT_TRUE(sounds.UnregisterSound(first));
    EXPECT_FALSE(sounds.UnregisterSound(first));
    CJuxArray<unsigned> ids;
    sounds.GetSoundIds(ids);
    // The four standard alerts and the second registered sound remain; the survivor keeps its id
    // after the first is removed.
    ASSERT_EQ(ids.Count(), 5);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[4], first + 1);
}

// A true result does not mean that something was heard: a disabled entry, or the online alert with
// sounds off, returns true and stays silent. False comes from an unknown id or from sounds and
// vibration both being off. Of the alerts tried, the message alert buzzes and the online one does
// not, and a missing file does not stop the buzz.
TEST_F(SoundsManager, PlayRules) {
    struct Case {
        const char* name;
        int disableSounds, disableVibrate, enabled;
        const char* wav;
        unsigned id;
        bool result;
        int waves, buzzes;
    } cases[] = {
        {"message", 0, 0, 1, "in.wav", 2, true, 1, 1},
        {"online", 0, 0, 1, "online.wav", 4, true, 1, 0},
        {"both off", 1, 1, 1, "in.wav", 2, false, 0, 0},
        {"sounds off, message", 1, 0, 1, "in.wav", 2, true, 0, 1},
        {"sounds off, online", 1, 0, 1, "online.wav", 4, true, 0, 0},
        {"vibration off", 0, 1, 1, "in.wav", 2, true, 1, 0},
        {"entry off", 0, 0, 0, "in.wav", 2, true, 0, 0},
        {"no file", 0, 0, 1, "", 2, true, 0, 1},
        {"unknown id", 0, 0, 1, "in.wav", 9, false, 0, 0},
    };
    const CJuxString dir = ProgramDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played played;
        CSoundsManager sounds(&m_services, &dir, Record(&played));
        // Options are read, changed and written back whole, so the fields a case does not name
        // keep their values.
        SoundOptions options = sounds.GetOptions();
        options.disableSounds = c.disableSounds;
        options.disableVibrate = c.disableVibrate;
        sounds.SetOptions(options);
        // Id 9 has no entry to change; it is there to test the unknown id.
        if (c.id <= 4) {
            // An empty name stays empty; passed through Scheme it would become the path of the
            // folder.
            sounds.SetSoundFile(c.id, Utf16(*c.wav ? Scheme(c.wav) : ""), c.enabled);
        }
        EXPECT_EQ(sounds.PlaySound(c.id), c.result);
        // Asserted, not just expected, because the check below reads the first element.
        ASSERT_EQ(static_cast<int>(played.waves.size()), c.waves);
        EXPECT_EQ(played.buzzes, c.buzzes);
        if (c.waves) {
            EXPECT_EQ(Str(played.waves[0]), Scheme(c.wav));
        }
    }
}

// Stands in for the protocols manager with a status the test can set. Only account 0 answers; any
// other number fails with -1.
class StatusOnly : public CProtocolsManager {
public:
    StatusOnly(Services::CServicesManager* services, const CJuxString* dir) : CProtocolsManager(services, {}, dir) {}
    int GetStatus(int accountNo, int* status) override {
        *status = m_status;
        return accountNo == 0 ? 0 : -1;
    }
    int m_status = 2;
};

TEST_F(SoundsManager, SoftModeIsQuietWhileOccupiedOrNotAvailable) {
    const CJuxString dir = ProgramDir();
    // Not passed to the sound manager: the two are linked only through the shared services object,
    // so this one is built first.
    StatusOnly protocols(&m_services, &dir);
    Played played;
    CSoundsManager sounds(&m_services, &dir, Record(&played));
    {
        SoundOptions options = sounds.GetOptions();
        options.softMode = 1;
        sounds.SetOptions(options);
    }
    // The two statuses of the test's name; in soft mode both must refuse the alert.
    for (int status : {13, 12}) {
        protocols.m_status = status;
        EXPECT_FALSE(sounds.PlaySound(2)) << status;
    }
    protocols.m_status = 2;
    EXPECT_TRUE(sounds.PlaySound(2));
    {
        SoundOptions options = sounds.GetOptions();
        options.softMode = 0;
        sounds.SetOptions(options);
    }
    // With soft mode off, a status that was refused before no longer matters.
    protocols.m_status = 13;
    EXPECT_TRUE(sounds.PlaySound(2));
    // Two of the four calls got through, so the refused ones reached neither hook.
    EXPECT_EQ(played.waves.size(), 2u);
    EXPECT_EQ(played.buzzes, 2);
}

// ReadScheme returns true only for the scheme with four files here, yet still hands out the files
// read before a list breaks off. Listing is more lenient: a folder appears if it has a
// _sounds.ini, even one that yields no files.
TEST_F(SoundsManager, SchemeFiles) {
    MakeScheme("Three", {"a.wav", "b.wav", "c.wav"});
    // The last line has no line end and is not counted, which leaves one file.
    WriteText(Dir() / "Sounds" / "Unended" / "_sounds.ini", "[Sounds]\r\nA=a.wav\r\nB=b.wav");
    // The section name is matched by case, so "[sounds]" gives no files.
    WriteText(Dir() / "Sounds" / "Header" / "_sounds.ini", "[sounds]\r\nA=a.wav\r\n");
    // CR LF, LF and CR alone each end a line, even mixed in one file.
    WriteText(Dir() / "Sounds" / "Lf" / "_sounds.ini", "[Sounds]\r\nA=1.wav\nB=2.wav\rC=3.wav\nD=4.wav\n");
    // Names that would reach outside the scheme's folder end the list there.
    WriteText(Dir() / "Sounds" / "Up" / "_sounds.ini", "[Sounds]\r\nA=a.wav\r\nB=../../settings.jux\r\n");
    WriteText(Dir() / "Sounds" / "Slash" / "_sounds.ini", "[Sounds]\r\nA=/etc/passwd\r\n");
    WriteText(Dir() / "Sounds" / "Back" / "_sounds.ini", "[Sounds]\r\nA=a.wav\r\nB=b.wav\r\nC=..\\x.wav\r\n");
    WriteText(Dir() / "Sounds" / "Dots" / "_sounds.ini", "[Sounds]\r\nA=..\r\n");
    // Has no _sounds.ini, so it must be missing from the list below.
    fs::create_directories(Dir() / "Sounds" / "Empty folder");
    const CJuxString dir = ProgramDir();
    Played played;
    CSoundsManager sounds(&m_services, &dir, Record(&played));

    CJuxArray<WCHAR*> names;
    ASSERT_TRUE(sounds.ListSchemes(names));
    std::vector<std::string> listed;
    for (WCHAR* n : names) {
        listed.push_back(Str(CJuxString(n)));
    }
    // The names are expected in sorted order, whatever order the disk gives them in.
    EXPECT_EQ(listed, (std::vector<std::string>{"Back", "Dots", "Header", "Jux PDA sounds", "Lf", "Slash", "Three",
                                                "Unended", "Up"}));

    struct Case {
        const char* scheme;
        bool all;
        size_t count;
    } cases[] = {{"Three", false, 3}, {"Unended", false, 1}, {"Header", false, 0}, {"Lf", true, 4},
                 {"Missing", false, 0},   {"Up", false, 1},      {"Slash", false, 0},  {"Back", false, 2},
                 {"Dots", false, 0}};
    CJuxArray<WCHAR*> files;
    for (const Case& c : cases) {
        const CJuxString scheme = Utf16(c.scheme);
        EXPECT_EQ(sounds.ReadScheme(scheme.GetUnits(), files), c.all) << c.scheme;
        // The same array serves every case, so the count also shows that a read replaces the
        // earlier result: "Unended" gives 1 right after "Three" gave 3.
        EXPECT_EQ(static_cast<size_t>(files.Count()), c.count) << c.scheme;
    }
    sounds.ReadScheme(u"Lf", files);
    // Entries are full paths inside the scheme's folder, not the bare names of the list.
    EXPECT_EQ(Str(CJuxString(files[2])), Dir().string() + "/Sounds/Lf/3.wav");
    // The strings in both arrays belong to the caller, who frees them with delete[].
    for (WCHAR* p : names) {
        delete[] p;
    }
    for (WCHAR* p : files) {
        delete[] p;
    }
}

// With no settings open, the manager must fall back to the default scheme, enabled alerts and full
// volume.
TEST_F(SoundsManager, DefaultsWithoutSettingsStore) {
    const CJuxString dir = ProgramDir();
    CSoundsManager sounds(&m_services, &dir);
    EXPECT_EQ(Str(sounds.GetOptions().scheme), "Jux PDA sounds");
    SoundEntry entry;
    ASSERT_TRUE(sounds.GetSound(3, entry));
    EXPECT_EQ(Str(entry.wav), Scheme("out.wav"));
    EXPECT_EQ(entry.code, 178);
    EXPECT_EQ(entry.enabled, 1);
    EXPECT_TRUE(entry.owner == CoreGuid);
    EXPECT_EQ(CSoundsManager::GetSoundVolume(), 100);
}

TEST_F(SoundsManager, ThreeLineSchemeGivesThreeAlerts) {
    MakeScheme("Three", {"a.wav", "b.wav", "c.wav"});
    OpenSettings();
    // Stored before the manager is built, so the scheme comes from the settings and not from
    // SetOptions.
    Settings()->WriteString(SoundsGuid, Utf16("Scheme"), Utf16("Three"));
    const CJuxString dir = ProgramDir();
    CSoundsManager sounds(&m_services, &dir);
    SoundEntry entry;
    EXPECT_TRUE(sounds.GetSound(3, entry));
    // A scheme with three lines makes alerts 1 to 3 and no empty fourth one.
    EXPECT_FALSE(sounds.GetSound(4, entry));
}

TEST_F(SoundsManager, StoredChoicesSurviveARestart) {
    MakeScheme("Other", {"1.wav", "2.wav", "3.wav", "4.wav"});
    const CJuxString dir = ProgramDir();
    OpenSettings();
    {
        CSoundsManager sounds(&m_services, &dir);
        SoundOptions options = sounds.GetOptions();
        options.disableVibrate = 1;
        options.scheme = Utf16("Other");
        // Changing the scheme's name alone does not swap the alert files; the check on alert 1
        // after the restart relies on this.
        sounds.SetOptions(options);
        sounds.SetSoundFile(2, Utf16("/custom/in.wav"), false);
        CSoundsManager::SetSoundVolume(40);
        EXPECT_EQ(CSoundsManager::GetSoundVolume(), 40);
    }
    // Closing and reopening makes the second manager read what was really saved, not values still
    // in memory.
    CloseSettings();
    OpenSettings();
    {
        CSoundsManager sounds(&m_services, &dir);
        EXPECT_EQ(sounds.GetOptions().disableVibrate, 1);
        EXPECT_EQ(sounds.GetOptions().disableSounds, 0);
        EXPECT_EQ(Str(sounds.GetOptions().scheme), "Other");
        SoundEntry entry;
        ASSERT_TRUE(sounds.GetSound(2, entry));
        EXPECT_EQ(Str(entry.wav), "/custom/in.wav");
        EXPECT_EQ(entry.enabled, 0);
        ASSERT_TRUE(sounds.GetSound(1, entry));
        EXPECT_EQ(Str(entry.wav), Scheme("start.wav")) << "stored alerts, not the scheme's files";
        EXPECT_EQ(CSoundsManager::GetSoundVolume(), 40);
    }
    // The stored scheme loses its file: back to the default scheme's files.
    fs::remove(Dir() / "Sounds" / "Other" / "_sounds.ini");
    CloseSettings();
    OpenSettings();
    CSoundsManager sounds(&m_services, &dir);
    EXPECT_EQ(Str(sounds.GetOptions().scheme), "Jux PDA sounds");
    SoundEntry entry;
    ASSERT_TRUE(sounds.GetSound(2, entry));
    // The fallback replaces the whole set: the custom path and the switched-off state of alert 2
    // are gone too.
    EXPECT_EQ(Str(entry.wav), Scheme("in.wav"));
    EXPECT_EQ(entry.enabled, 1);
}

// The "Wav" the settings hold for a standard alert; empty when none.
std::string StoredWav(CSettingsManager& settings, unsigned id) {
    // The setting is a property bag keyed by the alert's number as text, and each item is itself a
    // bag holding "Wav". The size is asked for first to make room for the bytes. A value that is
    // missing or cannot be parsed gives an empty string, just like an alert without a file.
    int size = 0;
    if (!settings.ReadSize(SoundsGuid, CJuxString(u"Standard Alerts"), &size) || size <= 0)
        return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    unsigned length = static_cast<unsigned>(size);
    CPropertyBag alerts;
    if (!settings.ReadBinary(SoundsGuid, CJuxString(u"Standard Alerts"), bytes.data(), &length) ||
        alerts.Parse(bytes.data(), length) == 0)
        return {};
    const CPropertyItem* item = alerts.Find(CJuxString(std::to_string(id).c_str(), 0));
    CPropertyBag nested;
    if (!item || nested.Parse(item->GetData(), item->GetLength()) == 0 || !nested.Find(CJuxString(u"Wav")))
        return {};
    return Str(nested.Find(CJuxString(u"Wav"))->GetString());
}

// The settings name every sound by its full path. A stored path whose file
// is gone is taken from this folder's "Sounds" when it has the file, so a
// copied or moved folder keeps its sounds, and the next save names the
// copy's files.
TEST_F(SoundsManager, StoredPathsAreFullAndACopiedFolderKeepsItsSounds) {
    const std::string dir = Dir().string() + "/";
    // These files must exist: FromStored keeps a full path whose file is there, and swaps a lost
    // one only for a file it finds.
    WriteText(Dir() / "Sounds" / "Jux PDA sounds" / "in.wav", "wave");
    WriteText(Dir() / "elsewhere.wav", "wave");
    struct Case {
        const char* name;
        std::string stored;
        std::string full;
    } read[] = {
        {"full path into this folder", dir + "elsewhere.wav", dir + "elsewhere.wav"},
        {"outside the folder", "/custom/in.wav", "/custom/in.wav"},
        {"gone folder's scheme file", "/gone/Jux/Sounds/Jux PDA sounds/in.wav", dir + "Sounds/Jux PDA sounds/in.wav"},
        {"device path", "\\Program Files\\Jux\\Sounds\\Jux PDA sounds\\in.wav",
         dir + "Sounds/Jux PDA sounds/in.wav"},
        {"gone, and not in this folder either", "/gone/Jux/Sounds/Other/in.wav", "/gone/Jux/Sounds/Other/in.wav"},
        {"relative to the folder", "Sounds/Jux PDA sounds/in.wav", dir + "Sounds/Jux PDA sounds/in.wav"},
        {"none", "", ""},
    };
    for (const Case& c : read) {
        // The device path starts with a backslash and so counts as full. Its separators are turned
        // to '/' before the search, which gives it the same result as the "/gone" path.
        EXPECT_EQ(Str(SoundPath::FromStored(Utf16(c.stored), ProgramDir())), c.full) << c.name;
    }

    const CJuxString here = ProgramDir();
    OpenSettings();
    {
        CSoundsManager sounds(&m_services, &here);
        // Changing alert 3 saves the others as well: alert 2, never touched, is read back below
        // with its full path.
        sounds.SetSoundFile(3, Utf16("/custom/out.wav"), true);
    }
    EXPECT_EQ(StoredWav(*Settings(), 2), Scheme("in.wav"));
    EXPECT_EQ(StoredWav(*Settings(), 3), "/custom/out.wav");
    CloseSettings();

    // A copy of the folder, the original's sounds gone.
    const fs::path copy = Dir() / "copy";
    fs::create_directories(copy);
    fs::copy(Dir() / "Sounds", copy / "Sounds", fs::copy_options::recursive);
    // With the originals removed, the stored paths are dead and only the copy can supply the
    // files.
    fs::remove_all(Dir() / "Sounds");
    const CJuxString there = Utf16(copy.string() + "/");
    OpenSettings();
    {
        CSoundsManager sounds(&m_services, &there);
        SoundEntry entry;
        ASSERT_TRUE(sounds.GetSound(2, entry));
        EXPECT_EQ(Str(entry.wav), copy.string() + "/Sounds/Jux PDA sounds/in.wav");
        ASSERT_TRUE(sounds.GetSound(3, entry));
        // A path outside any "Sounds" folder has no counterpart to look for and stays as stored,
        // though its file does not exist.
        EXPECT_EQ(Str(entry.wav), "/custom/out.wav");
    }
    // No setter was called on this manager, so the corrected path was saved without one.
    EXPECT_EQ(StoredWav(*Settings(), 2), copy.string() + "/Sounds/Jux PDA sounds/in.wav");
}

// Either kind of damage must lead to the complete default scheme, not to a partly filled set of
// alerts.
TEST_F(SoundsManager, DamagedStoredValuesFallBackToTheDefaultScheme) {
    struct Case {
        const char* name;
        const char* scheme;
        std::vector<unsigned char> alerts;
    } cases[] = {
        {"alerts not a list", "Jux PDA sounds", {200, 1, 2}},
        {"scheme leaves the folder", "../Jux PDA sounds", {}},
    };
    const CJuxString dir = ProgramDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSettings();
        const int size = static_cast<int>(c.alerts.size());
        // The second case has no bytes and writes no alerts, so only its scheme name is at fault.
        if (size) {
            Settings()->WriteBinary(SoundsGuid, Utf16("Standard Alerts"), c.alerts.data(), &size);
        }
        Settings()->WriteString(SoundsGuid, Utf16("Scheme"), Utf16(c.scheme));
        {
            CSoundsManager sounds(&m_services, &dir);
            EXPECT_EQ(Str(sounds.GetOptions().scheme), "Jux PDA sounds");
            SoundEntry entry;
            // Alert 4 is the last of the default scheme, so finding it shows that the list was
            // read to its end.
            EXPECT_TRUE(sounds.GetSound(4, entry));
            EXPECT_EQ(Str(entry.wav), Scheme("online.wav"));
        }
        CloseSettings();
        // Removed once the settings are closed, so the next case does not inherit stored values.
        std::filesystem::remove(Dir() / "settings.jux");
    }
}

// Loads the real asset files with the same reader that playback uses, so a scheme entry without a
// valid PCM file fails here.
TEST_F(SoundsManager, ShippedSchemeHasFourPlayableAlerts) {
    const CJuxString assets = Utf16(JUX_ASSETS_DIR);
    CSoundsManager sounds(&m_services, &assets);
    for (unsigned id = 1; id <= 4; ++id) {
        SoundEntry entry;
        ASSERT_TRUE(sounds.GetSound(id, entry)) << id;
        CWaveFile wave;
        ASSERT_TRUE(wave.Load(entry.wav)) << Str(entry.wav);
        // Null data with size 0 must be refused before a byte is read.
        EXPECT_TRUE(CWaveFile().Parse(nullptr, 0) == false);
        EXPECT_EQ(wave.GetFormat().nSamplesPerSec, 22050u);
        EXPECT_GT(wave.GetSamples().size(), 2000u);
        // At 22050 frames a second, 40000 bytes last under two seconds even with one byte a frame.
        EXPECT_LT(wave.GetSamples().size(), 40000u) << "short alerts";
    }
}

}  // namespace
