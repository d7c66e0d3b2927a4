/*
 * Checks the list of XStatus rows against the shared capability map, the search for a row among
 * announced GUIDs, and the name and description kept for a row. Rows count from 0 in GetEntry,
 * GetText and SetText, while IndexOf answers from 1 so that 0 can mean no match.
 */
#include "CapabilityMap.h"
#include "PacketTestUtil.h"
#include "XStatusList.h"

#include <gtest/gtest.h>

#include <string>

TEST(XStatus, RowsMatchTheCapabilityMap)
{
    XStatusList list;
    const CapabilityMap& map = CapabilityMap::Shared();
    for (unsigned row = 0; row < XStatusList::Count; ++row) {
        const XStatusEntry* entry = list.GetEntry(row);
        ASSERT_NE(entry, nullptr);
        // Ids count from 1: row 2 must carry "capXS3pic".
        const std::string id = "capXS" + std::to_string(row + 1) + "pic";
        EXPECT_EQ(Utf8(entry->GetId()), id);
        const Capability* known = map.FindById(id.c_str());
        ASSERT_NE(known, nullptr);
        EXPECT_EQ(Bytes(entry->GetGuid(), entry->GetGuid() + 16), Bytes(known->GetGuid(), known->GetGuid() + 16));
        EXPECT_TRUE(entry->GetDescription() == known->GetDescription());
    }
    EXPECT_EQ(Utf8(list.GetEntry(0)->GetDescription()), "XStatus(Angry)");
    EXPECT_EQ(list.GetEntry(35), nullptr);
}

TEST(XStatus, IndexOfTakesTheFirstAnnounced)
{
    XStatusList list;
    const CapabilityMap& map = CapabilityMap::Shared();
    auto guid = [&](const char* id) {
        const Capability* c = map.FindById(id);
        return Bytes(c->GetGuid(), c->GetGuid() + 16);
    };
    // The relay capability is no XStatus and is passed over. capXS3pic is announced before
    // capXS1pic, so the answer is 3 although the other row comes first in the list.
    Bytes three = Cat({guid("caVupRelay"), guid("capXS3pic"), guid("capXS1pic")});
    EXPECT_EQ(list.IndexOf(three.data(), 3), 3);
    Bytes none = Cat({guid("caVupRelay"), guid("caUTF8support")});
    EXPECT_EQ(list.IndexOf(none.data(), 2), 0);
    // The count is in GUIDs of 16 bytes; with 0 the same data must give no match.
    EXPECT_EQ(list.IndexOf(three.data(), 0), 0);
    Bytes last = guid("capXS35pic");
    EXPECT_EQ(list.IndexOf(last.data(), 1), 35);
}

TEST(XStatus, Texts)
{
    XStatusList list;
    // Both start non-empty, so the empty name read from row 0 shows that GetText overwrote it.
    CJuxString name(u"keep"), description(u"keep");
    EXPECT_TRUE(list.GetText(0, name, description));
    EXPECT_EQ(name.GetLength(), 0);
    EXPECT_TRUE(list.SetText(4, CJuxString(u"Beer"), CJuxString(u"Friday")));
    EXPECT_TRUE(list.GetText(4, name, description));
    EXPECT_EQ(Utf8(name), "Beer");
    EXPECT_EQ(Utf8(description), "Friday");

    name = CJuxString(u"keep");
    EXPECT_FALSE(list.GetText(35, name, description));
    EXPECT_EQ(Utf8(name), "keep");
    // The cast gives the largest unsigned value, which must be refused like row 35, the first past
    // the end.
    EXPECT_FALSE(list.SetText(static_cast<unsigned>(-1), CJuxString(u"x"), CJuxString(u"y")));
    EXPECT_FALSE(list.SetText(35, CJuxString(u"x"), CJuxString(u"y")));
}
