/*
 * Runs the message window settings against a real store file in a temporary directory and checks
 * loading, saving, font scaling and the setters. Most tests end one settings object's life in an
 * inner block, because its destruction writes the values back, and then read the store directly or
 * through a second object. Replies and font values are also written raw to the store before
 * loading, to reach shapes the settings would not save themselves. A recording owner collects the
 * codes passed to ApplySettings, so a test can tell a stored change from one that was also
 * reapplied. Volume scroll target and screen density are state outside the fixture, so they are
 * reset after use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "CMsgWindowSettings.h"
#include "CPropertyBag.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "HIDPI.h"
#include "ServiceGuids.h"
#include "VolumeKeyHook.h"

namespace {

// Keeps the codes in call order, so one vector comparison checks which settings were reapplied,
// how often and in what sequence.
struct RecordingOwner : IMsgSettingsOwner {
    std::vector<int> applied;
    // Just a recognisable non-null value: the tests compare it with the scroll target and need no
    // real window behind it.
    HWND window = reinterpret_cast<HWND>(0x1234);
    void ApplySettings(int what) override { applied.push_back(what); }
    HWND GetVolumeScrollWindow() override { return window; }
};

// Each test gets a new directory and so starts with an empty store; settings objects are locals of
// the test body and are gone before TearDown releases the store they point to.
struct MsgSettings : testing::Test {
    Services::CServicesManager services;
    std::string dir;
    std::unique_ptr<CSettingsManager> store;
    RecordingOwner owner;

    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/msgsettings.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        store = std::make_unique<CSettingsManager>(services, CJuxString((dir + "/settings.jux").c_str(), 65001));
    }
    void TearDown() override
    {
        SetVolumeScrollTarget(nullptr);
        // The store goes before its directory is deleted, so its destructor still finds the path
        // it was opened with.
        store.reset();
        std::system(("rm -rf " + dir).c_str());
    }

    int Size(const char16_t* key)
    {
        int size = -1;
        // A failed read gives -1, which keeps a missing key apart from a value stored with length
        // 0.
        return store->ReadSize(GuiGuid, CJuxString(key), &size) ? size : -1;
    }
    // Stores a reply bag under chosen item names, which lets a test leave gaps or write no items;
    // texts must have at least as many elements as names.
    void WriteReplies(const std::vector<std::u16string>& names, const std::vector<std::u16string>& texts)
    {
        CPropertyBag bag;
        for (size_t i = 0; i < names.size(); ++i) {
            CPropertyItem item(CJuxString(names[i].c_str()), nullptr, 0);
            item.SetString(CJuxString(texts[i].c_str()));
            bag.Insert(item);
        }
        // The extra byte keeps the buffer from being empty. What gets stored is the length
        // Serialize returns, not the length of the buffer.
        std::vector<unsigned char> bytes(bag.GetSerializedSize() + 1);
        int size = static_cast<int>(bag.Serialize(bytes.data(), static_cast<unsigned>(bytes.size())));
        store->WriteBinary(GuiGuid, CJuxString(u"Replies"), bytes.data(), &size);
    }
};

std::u16string Text(const CJuxString& s) { return std::u16string(static_cast<const WCHAR*>(s)); }

}  // namespace

TEST_F(MsgSettings, EmptySectionGivesDefaultsAndSavesEveryKeyWithItsWidth)
{
    {
        // The block matters: the object must be destroyed before the widths below are read, since
        // no save is called explicitly.
        CMsgWindowSettings settings(&owner, store.get());
        EXPECT_EQ(settings.editor.maxLines, 3);
        EXPECT_EQ(settings.editor.sendOnEnter, 1);
        EXPECT_EQ(settings.control.leftKey, 2);
        EXPECT_EQ(settings.toolbar.showToolbar, 1);
        EXPECT_EQ(settings.toolbar.showSmiliesButton, 1);
        EXPECT_EQ(settings.toolbar.showSendButton, 0);
        EXPECT_EQ(settings.history.showHistory, 1);
        EXPECT_EQ(settings.history.count, 4);
        EXPECT_EQ(settings.smilies.maxSmileys, 10);
        EXPECT_EQ(Text(settings.formatting.ownName), u"I");
        ASSERT_EQ(settings.replies.Count(), 3);
        EXPECT_EQ(Text(settings.replies[0]), u"Привет");
        EXPECT_EQ(Text(settings.replies[1]), u"Как дела?");
        EXPECT_EQ(Text(settings.replies[2]), u"Пока");
        EXPECT_EQ(settings.headFont.lfWeight, 700);
        EXPECT_EQ(settings.headFont.lfHeight, 12);
        EXPECT_EQ(settings.textFont.lfHeight, 14);
        EXPECT_EQ(settings.editFont.lfCharSet, 1);
        EXPECT_EQ(std::u16string(settings.textFont.lfFaceName), u"Tahoma");
        EXPECT_NE(settings.GetTextFontHandle(), nullptr);
        // Loading the defaults must not call back into the owner.
        EXPECT_TRUE(owner.applied.empty());
    }
    // A font takes 92 bytes, the whole LOGFONTW: five 4-byte numbers, eight single bytes and 32
    // two-byte name units, 20 + 8 + 64. "Your name" is 1 only because the default name is the
    // single letter I.
    struct {
        const char16_t* key;
        int size;
    } widths[] = {{u"Show names", 1},     {u"Show time", 1},     {u"Msg from newl", 1},
                  {u"Your name", 1},      {u"Max line", 4},      {u"Show SB", 1},
                  {u"SendOnEnter", 1},    {u"Head font", 92},    {u"Head2 font", 92},
                  {u"Text font", 92},     {u"Edit font", 92},    {u"Smailes Num", 4},
                  {u"DlgCompactMode", 1}, {u"Show TB", 1},       {u"Show TB Smaily", 1},
                  {u"Show TB Send", 1},   {u"SendRepliesImmediately", 1},
                  {u"RepliesInContextMenu", 1},                  {u"CaretLeftRight", 1},
                  {u"CaretUpDown", 1},    {u"VolumeForScroll", 1}, {u"Left key", 1},
                  {u"Reverse keys", 1},   {u"ShowHist", 1},      {u"ShowHistNum", 4}};
    // Copying the key unit by unit into a narrow string for the failure message works because the
    // keys are plain ASCII.
    for (const auto& w : widths)
        EXPECT_EQ(Size(w.key), w.size) << std::string(w.key, w.key + std::char_traits<char16_t>::length(w.key));
    EXPECT_GT(Size(u"Replies"), 0);
}

TEST_F(MsgSettings, ValuesRoundTripThroughTheStore)
{
    {
        // The fields are set directly and there is no owner, so only the save on destruction and
        // the load that follows are exercised.
        CMsgWindowSettings settings(nullptr, store.get());
        settings.formatting.ownName = CJuxString(u"Ёжик");
        settings.formatting.showTime = 1;
        settings.editor.maxLines = 300;  // a dword, not a byte
        settings.control.leftKey = 3;
        settings.history.count = 25;
        settings.textFont.lfHeight = -17;
        settings.replies.RemoveAll();
        for (int i = 0; i <= 10; ++i)
            settings.replies.Append(CJuxString((u"reply " + std::u16string(1, u'a' + i)).c_str()));
    }
    CMsgWindowSettings loaded(nullptr, store.get());
    EXPECT_EQ(Text(loaded.formatting.ownName), u"Ёжик");
    EXPECT_EQ(loaded.formatting.showTime, 1);
    // If only the low byte were kept, 300 would come back as 300 - 256 = 44.
    EXPECT_EQ(loaded.editor.maxLines, 300);
    EXPECT_EQ(loaded.control.leftKey, 3);
    EXPECT_EQ(loaded.history.count, 25);
    EXPECT_EQ(loaded.textFont.lfHeight, -17);
    // Eleven replies are named "0".."10" and come back in saved order.
    ASSERT_EQ(loaded.replies.Count(), 11);
    // Sorted as text, "10" would come before "2", so comparing every index also shows that the
    // order follows the numbers.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(Text(loaded.replies[i]), u"reply " + std::u16string(1, u'a' + i));
}

TEST_F(MsgSettings, StoredReplyListsWhateverTheirShape)
{
    // Zero items: no replies and no menu entries.
    WriteReplies({}, {});
    {
        CMsgWindowSettings settings(nullptr, store.get());
        EXPECT_EQ(settings.replies.Count(), 0);
        CJuxArray<CMenuItemInfo> menu;
        settings.AddRepliesToMenu(menu, 500);
        EXPECT_EQ(menu.Count(), 0);
        settings.replies.Append(CJuxString(u"x"));
        settings.replies.Append(CJuxString(u"y"));
        // The first call added nothing, so both entries come from this one. Ids count up from the
        // given base: reply 0 gets 500 and reply 1 gets 501.
        settings.AddRepliesToMenu(menu, 500);
        ASSERT_EQ(menu.Count(), 2);
        EXPECT_EQ(menu[1].id, 501u);
        EXPECT_EQ(menu[1].type, CMenuItemInfo::Item);
        EXPECT_EQ(Text(menu[1].text), u"y");
        settings.replies.RemoveAll();  // saved empty again
    }
    // A gap ends the list at the first missing name.
    WriteReplies({u"0", u"1", u"3"}, {u"a", u"b", u"d"});
    {
        // Names are looked up as 0, 1, 2 and so on; 2 is absent, so "d" under 3 is not reached.
        // The block also has to end before the next raw write, or this object's own save would
        // replace it.
        CMsgWindowSettings settings(nullptr, store.get());
        ASSERT_EQ(settings.replies.Count(), 2);
        EXPECT_EQ(Text(settings.replies[1]), u"b");
    }
    // Bytes that are no bag: an empty list, not the defaults.
    unsigned char junk[] = {0x05, 'a'};
    int size = sizeof junk;
    store->WriteBinary(GuiGuid, CJuxString(u"Replies"), junk, &size);
    CMsgWindowSettings settings(nullptr, store.get());
    EXPECT_EQ(settings.replies.Count(), 0);
}

TEST_F(MsgSettings, FontValuesOfOddSizes)
{
    // Two records make 184 bytes, twice what a font value may hold.
    LOGFONTW big[2] = {CMsgWindowSettings::DefaultFont(30, 400), CMsgWindowSettings::DefaultFont(30, 400)};
    int size = sizeof big;
    store->WriteBinary(GuiGuid, CJuxString(u"Head font"), big, &size);
    LOGFONTW short_ = CMsgWindowSettings::DefaultFont(-20, 400);
    size = 8;  // height and width only
    store->WriteBinary(GuiGuid, CJuxString(u"Text font"), &short_, &size);
    CMsgWindowSettings settings(nullptr, store.get());
    EXPECT_EQ(settings.headFont.lfHeight, 12);  // too long: the default
    EXPECT_EQ(settings.textFont.lfHeight, -20);
    // The face name lies beyond the 8 stored bytes, so it can only come from the default font: a
    // short value overrides just the fields it covers.
    EXPECT_EQ(std::u16string(settings.textFont.lfFaceName), u"Tahoma");
}

TEST(MsgSettingsScale, HeightsFollowTheScreenDensityWithTheirSign)
{
    int saved = g_HIDPI_LogPixelsY;
    // The scale is height * dpi / 96. For 12 at 131 dpi that is 16.375, giving 16, and -12 must
    // give -16, where rounding down would give -17.
    struct {
        int dpi, height, scaled;
    } cases[] = {{96, 14, 14}, {192, 14, 28}, {192, -14, -28}, {131, 12, 16}, {131, -12, -16}, {128, 0, 0}};
    for (const auto& c : cases) {
        g_HIDPI_LogPixelsY = c.dpi;
        EXPECT_EQ(CMsgWindowSettings::ScaleFontHeight(c.height), c.scaled) << c.dpi << " " << c.height;
    }
    g_HIDPI_LogPixelsY = 192;
    {
        // Settings must also work with neither an owner nor a store.
        CMsgWindowSettings settings(nullptr, nullptr);
        LOGFONTW font = CMsgWindowSettings::DefaultFont(-14, 400);
        settings.SetTextFont(font);
        LOGFONTW made{};
        ASSERT_EQ(GetObjectW(settings.GetTextFontHandle(), sizeof made, &made), static_cast<int>(sizeof made));
        // Only the font handle is scaled, -14 * 192 / 96 = -28; the kept record stays at -14, so
        // the stored height does not depend on the screen.
        EXPECT_EQ(made.lfHeight, -28);
        EXPECT_EQ(settings.textFont.lfHeight, -14);
    }
    g_HIDPI_LogPixelsY = saved;
}

TEST_F(MsgSettings, SettersReapplyOnlyWhatChanged)
{
    CMsgWindowSettings settings(&owner, store.get());
    MsgFormatting formatting = settings.formatting;
    settings.SetFormatting(formatting);
    EXPECT_TRUE(owner.applied.empty());
    formatting.ownName = CJuxString(u"Me");
    settings.SetFormatting(formatting);
    EXPECT_EQ(owner.applied, std::vector<int>{1});

    owner.applied.clear();
    EditorOptions editor = settings.editor;
    editor.sendOnEnter = 0;
    settings.SetEditorOptions(editor);
    EXPECT_EQ(settings.editor.sendOnEnter, 0);
    // The new sendOnEnter value is kept without a reapply; of the two editor fields changed here,
    // only maxLines produces code 2.
    EXPECT_TRUE(owner.applied.empty());
    editor.maxLines = 5;
    settings.SetEditorOptions(editor);
    EXPECT_EQ(owner.applied, std::vector<int>{2});

    owner.applied.clear();
    settings.SetToolbarOptions(settings.toolbar);
    ToolbarOptions toolbar = settings.toolbar;
    toolbar.showSendButton = 1;
    settings.SetToolbarOptions(toolbar);
    SmiliesOptions smilies{20, 1};
    settings.SetSmiliesOptions(smilies);
    EXPECT_EQ(settings.smilies.maxSmileys, 20);
    settings.SetHistoryOptions(HistoryOptions{0, 9});
    EXPECT_EQ(settings.history.count, 9);
    LOGFONTW font = settings.editFont;
    settings.SetEditFont(font);
    font.lfWeight = 700;
    settings.SetEditFont(font);
    settings.SetHeadFont(settings.headFont);
    // Code 3 comes from the send button and 2 from the edit font's new weight. The smilies and
    // history changes are stored silently, and setting an equal toolbar, edit font or head font
    // adds nothing.
    EXPECT_EQ(owner.applied, (std::vector<int>{3, 2}));
}

TEST_F(MsgSettings, ControlOptionsAlwaysRetargetTheVolumeKeys)
{
    CMsgWindowSettings settings(&owner, store.get());
    // Clearing the target first means the next check can pass only if SetControlOptions itself
    // sets it, even with unchanged options.
    SetVolumeScrollTarget(nullptr);
    settings.SetControlOptions(settings.control);  // unchanged
    EXPECT_EQ(GetVolumeScrollTarget(), owner.window);
    EXPECT_TRUE(owner.applied.empty());

    ControlOptions off = settings.control;
    off.volumeForScroll = 0;
    settings.SetControlOptions(off);
    // Switching the option off clears the target and removes the hook as well; since a value
    // really changed, the owner now also gets code 4.
    EXPECT_EQ(GetVolumeScrollTarget(), nullptr);
    EXPECT_FALSE(IsVolumeKeyHookInstalled());
    EXPECT_EQ(owner.applied, std::vector<int>{4});
}
