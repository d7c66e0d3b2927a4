// Dialog and menu templates cut short are refused without reading past them.
#include <vector>

#include "../../dialogs/CDialogTemplate.h"
#include "../../dialogs/CTemplateWriter.h"
#include "../../menus/CMenu.h"
#include "ControlTest.h"

namespace {

using jux::dialogs::CTemplateWriter;
using jux::dialogs::DialogTemplate;

// Writes a two-item template, finds the smallest size that reads back, checks the fields at that
// size, then cuts the data at each shorter length and expects a refusal.
TEST(TemplatesTest, DialogTemplateReadsBackAndRefusesEveryShortCopy) {
    CTemplateWriter writer(WS_POPUP, 1, 2, 100, 50, u"Title", 8, u"Tahoma");
    writer.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON, 5, 30, 40, 14);
    writer.AddItem(u"EDIT", u"", 7, ES_AUTOHSCROLL, 5, 5, 90, 12);
    const auto* data = reinterpret_cast<const BYTE*>(writer.Data());
    // The end of the last item: its creation-data count is the final WORD.
    size_t size = 0;
    // The size is found by trying: n grows until Read first accepts the data, and a non-zero size
    // ends the loop. The limit of 4096 stops the search if nothing is ever accepted, and the
    // assertion after it then fails.
    for (size_t n = 1; n < 4096 && !size; ++n) {
        auto t = DialogTemplate::Read(data, n);
        if (t) {
            size = n;
        }
    }
    ASSERT_GT(size, 0u);
    auto t = DialogTemplate::Read(data, size);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, u"Title");
    EXPECT_EQ(t->faceName, u"Tahoma");
    EXPECT_EQ(t->pointSize, 8);
    ASSERT_EQ(t->items.size(), 2u);
    EXPECT_EQ(t->items[0].className, u"BUTTON");
    EXPECT_EQ(t->items[0].title, u"OK");
    EXPECT_EQ(t->items[1].id, 7);
    // AddItem was given only ES_AUTOHSCROLL for this item, so WS_CHILD must have been added
    // between writing and reading.
    EXPECT_EQ(t->items[1].style & WS_CHILD, static_cast<DWORD>(WS_CHILD));
    for (size_t n = 0; n < size; ++n) {
        std::vector<BYTE> copy(data, data + n);  // exactly n bytes: ASan sees any overread
        EXPECT_FALSE(DialogTemplate::Read(copy.data(), n == 0 ? 1 : n)) << n;
    }
}

TEST(TemplatesTest, MenuTemplateCutShortIsRefused) {
    // This is a plain TEST with no fixture to prepare the screen, so it does that itself before
    // any menu is made.
    jux::test::UseHeadlessScreen();
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCE(IDM_MAIN), RT_MENU);
    ASSERT_TRUE(res);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
    const size_t size = SizeofResource(nullptr, res);
    // Even size - 1 must be refused, so the resource has to end exactly with its last item, with
    // no spare bytes behind it. The whole data then loads, which shows that the refusals come from
    // the length alone.
    for (size_t n = 1; n < size; ++n) {
        std::vector<BYTE> copy(data, data + n);
        EXPECT_EQ(jux::menus::LoadMenuFromData(copy.data(), n), nullptr) << n;
    }
    HMENU menu = jux::menus::LoadMenuFromData(data, size);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    DestroyMenu(menu);
}

}  // namespace
