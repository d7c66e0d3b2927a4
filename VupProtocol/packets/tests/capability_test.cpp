/*
 * Checks the capability table and the map built on it: lookup by GUID, lookup by id, comparison by
 * leading bytes, and collection from received data. The helpers turn GUID text into bytes or lists
 * and a lookup result into a printable id. The tests share CapabilityMap::Shared() and only query
 * it, so their order does not matter.
 */
#include "CapabilityMap.h"
#include "CapabilityTable.h"
#include "PacketTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Bytes G(const char* text)
{
    BYTE g[16] = {};
    // EXPECT_TRUE records a bad GUID but lets the test go on; the zeroed array keeps the returned
    // bytes defined.
    EXPECT_TRUE(CapabilityTable::ParseGuid(text, g)) << text;
    return Bytes(g, g + 16);
}

std::string IdOf(const Capability* c)
{
    // A failed lookup becomes "(null)", so a table of cases can expect it like an ordinary id.
    return c ? Utf8(c->GetId()) : std::string("(null)");
}

CapabilityList ListOf(std::initializer_list<const char*> guids)
{
    CapabilityList list;
    for (const char* g : guids) {
        Bytes b = G(g);
        // The entries have empty ids and descriptions, so a match on such a list can come only
        // from the GUID bytes.
        list.push_back(Capability(b.data(), CJuxString(), CJuxString()));
    }
    return list;
}

}  // namespace

// Uniqueness is shown by the round trip: if two rows shared a GUID or an id, one of them would
// come back as the other. The number has to change along with the table.
TEST(Capabilities, TableHas103UniqueRows)
{
    const CapabilityMap& map = CapabilityMap::Shared();
    EXPECT_EQ(map.Count(), 103);
    int count = 0;
    const CapabilityRow* rows = CapabilityTable::Rows(count);
    for (int i = 0; i < count; ++i) {
        Bytes g = G(rows[i].guid);
        EXPECT_EQ(IdOf(map.Find(g.data())), rows[i].id);
        EXPECT_EQ(IdOf(map.FindById(rows[i].id)), rows[i].id);
    }
}

// Picks GUIDs that are easy to confuse: one differing only in its last or first byte, the two
// games rows, and three rows that differ only in the last byte.
TEST(Capabilities, FindByGuid)
{
    const CapabilityMap& map = CapabilityMap::Shared();
    const struct {
        const char* guid;
        const char* id;
    } cases[] = {
        {"0946134E-4C7F-11D1-8222-444553540000", "caUTF8support"},
        {"0946134E-4C7F-11D1-8222-444553540001", "(null)"},
        {"1946134E-4C7F-11D1-8222-444553540000", "(null)"},
        {"0946134A-4C7F-11D1-8222-444553540000", "caGames"},
        {"0946134A-4C7F-11D1-2282-444553540000", "caGames2"},
        {"97B12751-243C-4334-AD22-D6ABF73F1492", "caRTFsupport"},
        {"97B12751-243C-4334-AD22-D6ABF73F1409", "caTrillian"},
        {"97B12751-243C-4334-AD22-D6ABF73F1400", "caKopete"},
        {"4D697261-6E64-614D-0000-000000000000", "caMiranda4"},
    };
    for (const auto& c : cases) {
        Bytes g = G(c.guid);
        EXPECT_EQ(IdOf(map.Find(g.data())), c.id) << c.guid;
    }
    // Changing any single byte of a known GUID finds nothing.
    Bytes utf8 = G("0946134E-4C7F-11D1-8222-444553540000");
    for (int i = 0; i < 16; ++i) {
        Bytes changed = utf8;
        // Flips the lowest bit of one byte per round, for example 09 to 08 in the first, so a
        // comparison that skipped a position would be noticed.
        changed[i] ^= 0x01;
        EXPECT_EQ(map.Find(changed.data()), nullptr) << i;
    }
}

TEST(Capabilities, FindByIdIsExact)
{
    const CapabilityMap& map = CapabilityMap::Shared();
    EXPECT_EQ(IdOf(map.FindById("capXS35pic")), "capXS35pic");
    // The numbered ids run from 1 to 35, so 36 and 0 lie just outside both ends.
    EXPECT_EQ(map.FindById("capXS36pic"), nullptr);
    EXPECT_EQ(map.FindById("capXS0pic"), nullptr);
    EXPECT_EQ(map.FindById("cautf8support"), nullptr);
    const Capability* rq = map.FindById("caRQ");
    // Stops the test here if the row is missing, since the next line dereferences rq.
    ASSERT_NE(rq, nullptr);
    EXPECT_EQ(rq->GetDescription().GetLength(), 0);
    EXPECT_EQ(Utf8(map.FindById("caJuxPDA")->GetDescription()), "IM is Jux for PDA");
}

// The bytes column is how many leading GUID bytes must agree. The PDA GUID agrees with caJux for
// 10 bytes and differs from the 11th, so it matches at 10 and fails at 16.
TEST(Capabilities, PrefixTests)
{
    const CapabilityMap& map = CapabilityMap::Shared();
    const CapabilityList pda = ListOf({"563FC809-0B6F-414A-7578-202020202021"});
    // Has the first ten bytes of caJux and a tail that no row has: it counts as family but as none
    // of the exact clients.
    const CapabilityList otherTag = ListOf({"563FC809-0B6F-414A-7578-010203040506"});
    const CapabilityList symbian = ListOf({"51ADD190-7204-473D-A1A1-49F4A397A41F"});
    const struct {
        const char* name;
        // The lists are held by reference. The temporary in the last row lives as long as the
        // array, because it is bound in the array's braces.
        const CapabilityList& list;
        const char* id;
        int bytes;
        bool expected;
    } cases[] = {
        {"pda as family", pda, "caJux", 10, true},
        {"pda exact", pda, "caJuxPDA", 16, true},
        {"pda is not plain family", pda, "caJux", 16, false},
        {"pda is not mobile", pda, "caJuxMobile", 16, false},
        {"tag as family", otherTag, "caJux", 10, true},
        {"tag not pda", otherTag, "caJuxPDA", 16, false},
        {"tag not mobile", otherTag, "caJuxMobile", 16, false},
        {"tag not symbian", otherTag, "caJuxPDASymbian", 16, false},
        {"tag not sorvel", otherTag, "caJuxSorvel", 16, false},
        {"symbian outside family prefix", symbian, "caJux", 10, false},
        {"symbian exact", symbian, "caJuxPDASymbian", 16, true},
        {"empty list", CapabilityList(), "caJux", 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.HasCapability(c.list, CJuxString(c.id, 65001), c.bytes), c.expected) << c.name;
}

// An id missing from the table has no GUID to look for, so even a list with every known GUID must
// answer false. The second check proves that the same list does match a known id.
TEST(Capabilities, UnknownIdIsFalseEvenWithEveryGuid)
{
    const CapabilityMap& map = CapabilityMap::Shared();
    CapabilityList all;
    int count = 0;
    const CapabilityRow* rows = CapabilityTable::Rows(count);
    for (int i = 0; i < count; ++i) {
        Bytes g = G(rows[i].guid);
        all.push_back(Capability(g.data(), CJuxString(), CJuxString()));
    }
    EXPECT_FALSE(map.HasCapability(all, CJuxString(u"caNothing"), 16));
    EXPECT_TRUE(map.HasCapability(all, CJuxString(u"caVupRelay"), 16));
}

TEST(Capabilities, CollectFromUserInfo)
{
    const CapabilityMap& map = CapabilityMap::Shared();
    // Two full GUIDs, the second unknown to the table, then two stray bytes: 34 bytes that must
    // yield two entries.
    Bytes guids = Cat({G("09461349-4C7F-11D1-8222-444553540000"), G("00112233-4455-6677-8899-AABBCCDDEEFF"), Hex("01 02")});
    // Each pair fills the third and fourth byte of the common short form: 13 4E stands for
    // 0946134E and 01 FF for 094601FF, both with the usual tail. The odd last byte must be
    // ignored.
    Bytes shortCaps = Hex("13 4E 01 FF 00");
    CapabilityList list = map.Collect(guids.data(), static_cast<int>(guids.size()), shortCaps.data(),
                                      static_cast<int>(shortCaps.size()));
    // Must stop on a wrong size, because the lines below index up to list[3].
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(Utf8(list[0].GetId()), "caVupRelay");
    // An unknown GUID is kept with an empty id, not dropped, so its bytes remain available.
    EXPECT_EQ(list[1].GetId().GetLength(), 0);
    EXPECT_EQ(Bytes(list[1].GetGuid(), list[1].GetGuid() + 16), G("00112233-4455-6677-8899-AABBCCDDEEFF"));
    EXPECT_EQ(Utf8(list[2].GetId()), "caUTF8support");
    EXPECT_EQ(Utf8(list[3].GetId()), "caSmartCaps");
    // Comparing all 16 bytes shows that the short form was expanded to a complete GUID.
    EXPECT_TRUE(map.HasCapability(list, CJuxString(u"caUTF8support"), 16));
}
