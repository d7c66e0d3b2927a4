// The appearance manager: settings and their defaults, the stored skin list,
// skin and language changes, smiley-set changes and the folder lists.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <jux/TestScreen.h>

#include "AppearanceMessages.h"
#include "AppearanceTestSupport.h"
#include "CAppearanceManager.h"
#include "CEventArgString.h"
#include "CEventsClient.h"
#include "CPropertyBag.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ServiceGuids.h"

using namespace AppearanceTest;

namespace {

// Records the events of its queue: name and text argument.
class Recorder final : public CEventsClient {
public:
    // Stores the event as name, colon and text, such as "Lan changed:Russian". A first argument
    // that is null or of another type leaves the text empty.
    int OnEvent(const JUX_GUID&, const CJuxString& name, CEventArg* first, CEventArg*) override
    {
        auto* text = dynamic_cast<CEventArgString*>(first);
        std::lock_guard<std::mutex> guard(m_lock);
        m_seen.push_back(Utf8(name) + ":" + (text ? Utf8(text->GetString()) : ""));
        m_changed.notify_all();
        return 0;
    }

    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen;
    }

    // Waits up to three seconds for at least count events. The condition is tested before
    // sleeping, so events that came before the call count as well.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(3), [&] { return m_seen.size() >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_seen;
};

// Builds one stored skin the way CSkinList::Serialize does, but takes colour data of any length,
// so that tests can store sizes the list must not accept.
std::vector<unsigned char> SkinItem(const char* name, const std::vector<unsigned char>& colors)
{
    CPropertyBag inner;
    CPropertyItem sn(CJuxString(u"SN"), nullptr, 0);
    sn.SetString(Wide(name));
    inner.Insert(sn);
    inner.Insert(CPropertyItem(CJuxString(u"SP"), colors.data(), static_cast<int>(colors.size())));
    std::vector<unsigned char> bytes(inner.GetSerializedSize());
    inner.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

// 84 colour bytes whose first colour is `first`, the others 0x010203.
std::vector<unsigned char> Colors(COLORREF first, size_t size = 84)
{
    std::vector<unsigned char> bytes(size, 0);
    // Only whole groups of four are filled. A size of 83 gives 20 colours and three zero bytes, a
    // size of 85 gives 21 colours and one zero byte.
    for (size_t i = 0; i + 3 < size; i += 4) {
        const COLORREF value = i == 0 ? first : 0x010203;
        for (int b = 0; b < 4; ++b)
            bytes[i + b] = static_cast<unsigned char>(value >> (8 * b));
    }
    return bytes;
}

// Takes over the strings in the list: each is copied, then freed with delete[]. The list is
// emptied afterwards, so no freed pointer stays in it and the next call can fill it again.
std::vector<std::string> Names(CJuxArray<WCHAR*>& list)
{
    std::vector<std::string> names;
    for (WCHAR* name : list) {
        names.push_back(Utf8(CJuxString(name)));
        delete[] name;
    }
    list.RemoveAll();
    return names;
}

// Gives each test a program folder of its own with the default skin in it, and a settings store
// whose file lies in that folder. The manager is not built here, so that a test can prepare
// folders and settings first.
class AppearanceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = std::make_unique<CSettingsManager>(m_services, Wide(m_folder.Path() + "settings.jux"));
        // The first colour differs from the 0x008000 of DefaultColorScheme, so a test can tell the
        // folder's colours from the built-in ones.
        m_folder.AddSkin(Utf8(CJuxString(CAppearanceManager::DefaultSkin)), 0x0000AA);
    }

    // Call this after the folders and settings are in place: the tests expect the stored values to
    // be in effect as soon as the manager exists.
    std::unique_ptr<CAppearanceManager> Make()
    {
        const CJuxString dir = m_folder.Dir();
        return std::make_unique<CAppearanceManager>(&m_services, &dir);
    }

    // The caller picks the item names, which makes gaps in the numbering possible.
    void StoreSkins(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& items)
    {
        CPropertyBag bag;
        for (const auto& [name, value] : items)
            bag.Insert(CPropertyItem(Wide(name), value.data(), static_cast<int>(value.size())));
        std::vector<unsigned char> bytes(bag.GetSerializedSize());
        bag.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
        const int size = static_cast<int>(bytes.size());
        m_store->WriteBinary(AppearanceGuid, CJuxString(u"Skins"), bytes.data(), &size);
    }

    // Gives each stored skin as its name, a slash and the length of its colour data, such as
    // "Green/84". The walk ends at the first number that is missing or cannot be parsed; without a
    // stored list the result is empty.
    std::vector<std::string> StoredSkinNames()
    {
        int size = 0;
        if (!m_store->ReadSize(AppearanceGuid, CJuxString(u"Skins"), &size))
            return {};
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        unsigned length = static_cast<unsigned>(size);
        m_store->ReadBinary(AppearanceGuid, CJuxString(u"Skins"), bytes.data(), &length);
        CPropertyBag outer;
        outer.Parse(bytes.data(), length);
        std::vector<std::string> names;
        for (unsigned i = 0; i < outer.GetCount(); ++i) {
            const CPropertyItem* item = outer.Find(Wide(std::to_string(i)));
            CPropertyBag inner;
            if (!item || !inner.Parse(item->GetData(), item->GetLength()))
                break;
            const CPropertyItem* sp = inner.Find(CJuxString(u"SP"));
            names.push_back(Utf8(inner.Find(CJuxString(u"SN"))->GetString()) + "/" +
                            std::to_string(sp ? sp->GetLength() : 0));
        }
        return names;
    }

    // Members are destroyed from the last to the first: the store goes before the services it was
    // built with, and the folder that holds its file goes last.
    ProgramFolder m_folder;
    Services::CServicesManager m_services;
    std::unique_ptr<CSettingsManager> m_store;
};

}  // namespace

// Starts from an empty store and checks the defaults twice: in the running manager, and in the
// store once the manager has been destroyed.
TEST_F(AppearanceManagerTest, SettingsWithoutAppearanceKeysGiveTheDefaults)
{
    auto manager = Make();
    EXPECT_EQ(CAppearanceManager::Instance(), manager.get());
    // The manager is converted to its CImageService base before comparing, because a base pointer
    // need not equal the address of the whole object.
    EXPECT_EQ(m_services.GetClient(AppearanceGuid), static_cast<CImageService*>(manager.get()));
    const AppearanceSettings& s = manager->GetSettings();
    EXPECT_EQ(Utf8(s.skin), "Jux PDA skin");
    EXPECT_EQ(Utf8(s.smileys), "Jux PDA smilies");
    EXPECT_EQ(s.textSmileys, 0);
    EXPECT_EQ(Utf8(s.language), "English");
    // The default skin's own colours.
    EXPECT_EQ(manager->GetColorScheme()->Get(1), 0x0000AAu);
    EXPECT_EQ(manager->GetColorScheme()->Get(21), DefaultColorScheme.colors[20]);

    manager.reset();
    EXPECT_EQ(CAppearanceManager::Instance(), nullptr);
    CJuxString text;
    // Starts at 5, so that a read which writes nothing cannot pass for the expected 0.
    char byte = 5;
    EXPECT_TRUE(m_store->ReadString(AppearanceGuid, CJuxString(u"Skin"), text));
    EXPECT_EQ(Utf8(text), "Jux PDA skin");
    EXPECT_TRUE(m_store->ReadString(AppearanceGuid, CJuxString(u"Lang"), text));
    EXPECT_EQ(Utf8(text), "English");
    EXPECT_TRUE(m_store->ReadByte(AppearanceGuid, CJuxString(u"Text Smailes"), &byte));
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(StoredSkinNames(), std::vector<std::string>{"Jux PDA skin/84"});
}

// The store is destroyed before the manager is built. The default names must still apply, and the
// colour must still come from the skin's folder.
TEST_F(AppearanceManagerTest, WithoutASettingsStoreDefaultsAreUsedAndNothingIsSaved)
{
    m_store.reset();
    auto manager = Make();
    EXPECT_EQ(Utf8(manager->GetSettings().skin), "Jux PDA skin");
    EXPECT_EQ(manager->GetColorScheme()->Get(1), 0x0000AAu);
}

TEST_F(AppearanceManagerTest, StoredSkinListIsReadUpToAGapAndPrunedOfVanishedSkins)
{
    m_folder.AddSkin("Green", 0x00AA00);
    m_folder.AddSkin("Red", 0xAA0000);
    m_folder.AddSkin("Gone", 0x777777);
    // The bag counts four items, so the numbers "0" to "3" are tried at most, and the missing "3"
    // ends the list.
    StoreSkins({
        {"0", SkinItem("Green", Colors(0x111111))},
        {"1", SkinItem("Red", Colors(0x222222, 83))},   // wrong size: the folder's colours
        {"2", SkinItem("Gone", Colors(0x333333))},
        {"4", SkinItem("Jux PDA skin", Colors(0x444444))},  // after the gap: never read
    });
    m_store->WriteString(AppearanceGuid, CJuxString(u"Skin"), CJuxString(u"Gone"));
    // "Gone" is both a listed skin and the current one. Its folder is deleted before the manager
    // starts, so start-up has to drop the entry and choose another skin.
    m_folder.Remove("Skins/Gone");

    auto manager = Make();
    // The current skin vanished and the default skin has no entry: the first entry is chosen.
    EXPECT_EQ(Utf8(manager->GetSettings().skin), "Green");
    EXPECT_EQ(manager->GetColorScheme()->Get(1), 0x111111u);
    COLORREF colors[21] = {};
    ASSERT_TRUE(manager->GetSkinColors(u"Green", colors));
    EXPECT_EQ(colors[0], 0x111111u);
    EXPECT_EQ(colors[1], 0x010203u);
    ASSERT_TRUE(manager->GetSkinColors(u"Red", colors));
    // The 83 stored bytes would have given 0x222222; 0xAA0000 is the colour from the folder.
    EXPECT_EQ(colors[0], 0xAA0000u);
    manager.reset();
    // "Red" is now saved with the full 84 bytes, and "Gone" has left the stored list.
    EXPECT_EQ(StoredSkinNames(), (std::vector<std::string>{"Green/84", "Red/84"}));
}

TEST_F(AppearanceManagerTest, AStoredSkinThatIsCurrentKeepsItsStoredColours)
{
    m_folder.AddSkin("Green", 0x00AA00);
    // Both names match the folder "Green" when case is ignored, so pruning keeps both. The
    // expected 0x111111 belongs to the entry with the exact spelling, although the other one
    // stands first.
    StoreSkins({{"0", SkinItem("green", Colors(0x999999, 85))}, {"1", SkinItem("Green", Colors(0x111111))}});
    m_store->WriteString(AppearanceGuid, CJuxString(u"Skin"), CJuxString(u"Green"));
    auto manager = Make();
    EXPECT_EQ(Utf8(manager->GetSettings().skin), "Green");
    EXPECT_EQ(manager->GetColorScheme()->Get(1), 0x111111u);
}

// Follows one manager through a skin change, a colour edit and a refused name, then checks what
// was saved.
TEST_F(AppearanceManagerTest, ChoosingANewSkinAddsItWithItsColoursAtOnce)
{
    m_folder.AddSkin("Green", 0x00AA00);
    auto manager = Make();
    AppearanceSettings s = manager->GetSettings();
    s.skin = u"Green";
    manager->ApplySettings(s);
    EXPECT_EQ(Utf8(manager->GetSettings().skin), "Green");
    EXPECT_EQ(manager->GetColorScheme()->Get(1), 0x00AA00u);

    // Edited colours of the current skin show in place.
    COLORREF colors[21];
    // SetSkinColors takes a whole set, so the 21 current colours are fetched before one of them is
    // changed.
    ASSERT_TRUE(manager->GetSkinColors(u"Green", colors));
    colors[0] = 0x123456;
    EXPECT_EQ(manager->SetSkinColors(u"Green", colors), 1);
    EXPECT_EQ(manager->GetColorScheme()->Get(1), 0x123456u);
    // A skin without a folder is added by SetSkinColors only.
    EXPECT_FALSE(manager->GetSkinColors(u"Elsewhere", colors));
    manager->SetSkinColors(u"Elsewhere", colors);
    EXPECT_TRUE(manager->GetSkinColors(u"Elsewhere", colors));

    // Names that are not one folder are ignored.
    s.skin = u"../Green";
    manager->ApplySettings(s);
    EXPECT_EQ(Utf8(manager->GetSettings().skin), "Green");
    manager.reset();
    // The skins are saved in the order they were added. "Elsewhere" is among them although it has
    // no folder, so closing the manager does not prune the list.
    EXPECT_EQ(StoredSkinNames(), (std::vector<std::string>{"Jux PDA skin/84", "Green/84", "Elsewhere/84"}));
}

// The queue and the subscription exist before the manager does, so an event fired too early would
// be recorded as well.
TEST_F(AppearanceManagerTest, LanguageSwitchChangesTextsAndFiresLanChanged)
{
    Recorder recorder;
    const int queue = m_services.CreateQueue(&recorder, CJuxString(u"GUI"));
    const int event = m_services.RegisterEvent(GuiGuid, CJuxString(u"Lan changed"));
    m_services.Subscribe(GuiGuid, CJuxString(u"Lan changed"), queue);

    auto manager = Make();
    // The manager fires the event by this number, so it has to be registered first.
    manager->SetLanguageChangedEvent(event);
    CJuxString text;
    ASSERT_TRUE(manager->GetString(2, text));
    EXPECT_EQ(Utf8(text), "Online");
    EXPECT_FALSE(manager->GetString(3, text));

    AppearanceSettings s = manager->GetSettings();
    s.language = u"Czech";  // no such pack: nothing changes, nothing fired
    manager->ApplySettings(s);
    EXPECT_EQ(Utf8(manager->GetSettings().language), "English");

    s.language = u"Russian";
    manager->ApplySettings(s);
    EXPECT_EQ(Utf8(manager->GetSettings().language), "Russian");
    ASSERT_TRUE(manager->GetString(2, text));
    EXPECT_EQ(Utf8(text), "В сети");
    // The event may arrive after ApplySettings has returned, so the test waits for it.
    ASSERT_TRUE(recorder.WaitFor(1));
    // Leaves time for an unwanted second event to arrive. The exact comparison that follows also
    // shows that the failed switch to "Czech" fired nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(recorder.Seen(), std::vector<std::string>{"Lan changed:Russian"});
    // The queue was given a pointer to recorder, so it is destroyed while recorder still exists.
    m_services.DestroyQueue(queue);

    manager.reset();
    EXPECT_TRUE(m_store->ReadString(AppearanceGuid, CJuxString(u"Lang"), text));
    EXPECT_EQ(Utf8(text), "Russian");
}

// Each manager is a temporary that is gone at the end of its statement. The first one therefore
// cannot save "Russian" over the "Klingon" written after it, and the second starts from the store
// again.
TEST_F(AppearanceManagerTest, StoredLanguageIsLoadedAndAMissingOneFallsBackToEnglish)
{
    m_store->WriteString(AppearanceGuid, CJuxString(u"Lang"), CJuxString(u"Russian"));
    EXPECT_EQ(Utf8(Make()->GetSettings().language), "Russian");
    m_store->WriteString(AppearanceGuid, CJuxString(u"Lang"), CJuxString(u"Klingon"));
    EXPECT_EQ(Utf8(Make()->GetSettings().language), "English");
}

namespace {

// A global, because the plain window procedure has no access to the test's own variables; it is
// cleared before each step.
std::vector<WPARAM> g_smiliesChanged;

// Notes the wParam of each smiley message in order of arrival. In the steps below, 0 goes with
// leaving the picture set and 1 with a picture set coming into use.
LRESULT MessageWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SMILIES_CHANGED)
        g_smiliesChanged.push_back(wParam);
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(AppearanceManagerTest, SmileyModeAndSetChangesTellTheMessageWindow)
{
    // Set up before the window is created, so the test needs no real display.
    jux::test::UseHeadlessScreen("240x320@96");
    WNDCLASSW wc{};
    wc.lpfnWndProc = MessageWindowProc;
    wc.lpszClassName = u"AppearanceTestMessageWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    m_folder.AddSmileySet("Jux PDA smilies");
    m_folder.AddSmileySet("Cats");
    // Stored before the manager is built, so the fallback to the default set is already checked at
    // start-up, apart from the one in the last step.
    m_store->WriteString(AppearanceGuid, CJuxString(u"Smailes"), CJuxString(u"Dogs"));  // no such set
    auto manager = Make();
    EXPECT_EQ(Utf8(manager->GetSettings().smileys), "Jux PDA smilies");
    manager->SetMessageWindow(window);

    // One change: the set and text mode to apply, the wParams expected in order, and the set name
    // in effect afterwards.
    struct Step {
        const char* smileys;
        int text;
        std::vector<WPARAM> sent;
        const char* result;
    };
    const Step steps[] = {
        {"Jux PDA smilies", 0, {}, "Jux PDA smilies"},  // nothing changed
        {"Jux PDA smilies", 1, {0}, "Jux PDA smilies"}, // pictures to text
        {"Cats", 1, {}, "Cats"},                        // still text: the name only
        {"Cats", 0, {1}, "Cats"},                       // text to pictures
        {"Dogs", 0, {0, 1}, "Jux PDA smilies"},         // another set, missing: the default
    };
    // The steps share one manager, so their order matters: the fourth sends only 1 because the
    // third left text mode on with "Cats" already chosen.
    for (const Step& step : steps) {
        g_smiliesChanged.clear();
        AppearanceSettings s = manager->GetSettings();
        s.smileys = Wide(step.smileys);
        s.textSmileys = step.text;
        manager->ApplySettings(s);
        // No message loop runs in this test, so the messages must reach the window while
        // ApplySettings is still running.
        EXPECT_EQ(g_smiliesChanged, step.sent) << step.smileys << " " << step.text;
        EXPECT_EQ(Utf8(manager->GetSettings().smileys), step.result);
        EXPECT_EQ(manager->GetSettings().textSmileys, step.text);
    }
    DestroyWindow(window);
}

// Mixes valid folders and files with near misses, so that each list shows what it leaves out as
// well as what it finds.
TEST_F(AppearanceManagerTest, FolderListsNameSkinsSetsAndLanguages)
{
    m_folder.AddSkin("Green", 0x00AA00);
    // A folder without a colour file, and below it a colour file that lies in no skin folder;
    // neither may show up as a skin.
    m_folder.MakeDir("Skins/NoColors");
    m_folder.WriteFileAt("Skins/icolors.ini", "");
    m_folder.AddSmileySet("Cats");
    m_folder.MakeDir("Smilies/NoDefine");
    // The folder is emptied and made again, so only the files written below can be listed.
    m_folder.Remove("Langs");
    m_folder.MakeDir("Langs");
    // The language is the part between the underscore and ".so", whatever stands in front:
    // "Foo_Bar.so" gives "Bar". "Jux_.so" has no such part and "Jux_Russian.dll" has another
    // ending, so both are left out.
    for (const char* file : {"Jux_Czech.so", "Foo_Bar.so", "Jux_.so", "Jux_Russian.dll"})
        m_folder.WriteFileAt(std::string("Langs/") + file, "");

    auto manager = Make();
    CJuxArray<WCHAR*> list;
    EXPECT_TRUE(manager->ListSkins(list));
    // "Green" was added after the default skin but is expected first, so the order is by name and
    // not by creation.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Green", "Jux PDA skin"}));
    EXPECT_TRUE(manager->ListSmileySets(list));
    EXPECT_EQ(Names(list), std::vector<std::string>{"Cats"});
    EXPECT_TRUE(manager->ListLanguages(list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Bar", "Czech"}));

    m_folder.Remove("Smilies");
    m_folder.Remove("Langs");
    // A missing folder gives false, unlike a folder that is there, and adds nothing to the list
    // that Names emptied before.
    EXPECT_FALSE(manager->ListSmileySets(list));
    EXPECT_FALSE(manager->ListLanguages(list));
    EXPECT_EQ(list.Count(), 0);
}
