/*
 * Checks the clipboard through its public calls: text survives a round trip, replaced or emptied
 * data disappears, and access depends on the thread that opened it. The helpers build and read
 * global memory blocks, and ReadText opens and closes the clipboard itself, so a test has to close
 * it first.
 */
#include <cstring>
#include <thread>

#include "TestWindow.h"
#include "winbase.h"

namespace {

// The size includes the terminator: "first" takes 6 units, 12 bytes. The caller never frees the
// block, as SetClipboardData takes it over.
HANDLE TextBlock(const std::u16string& text) {
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    GlobalUnlock(block);
    return block;
}

// A failed open returns a marker text, so it can't be mistaken for an empty clipboard.
std::u16string ReadText() {
    if (!OpenClipboard(nullptr)) {
        return u"<not opened>";
    }
    std::u16string text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const WCHAR*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

}  // namespace

using ClipboardTest = WindowTest;

TEST_F(ClipboardTest, TextRoundTripsAndTheClipboardOwnsTheBlocks) {
    HWND w = Top();
    ASSERT_TRUE(OpenClipboard(w));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, TextBlock(u"first")));
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, TextBlock(u"Hello \u043c\u0438\u0440")));  // replaces and frees
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), w);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_EQ(ReadText(), u"Hello \u043c\u0438\u0440");

    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(ReadText(), u"");
}

TEST_F(ClipboardTest, OnlyTheThreadThatOpenedItMayUseIt) {
    EXPECT_FALSE(EmptyClipboard());  // not open
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(OpenClipboard(nullptr));  // again on the same thread
    // Both start as true, so the checks below fail unless the other thread was really refused.
    bool otherOpened = true;
    bool otherEmptied = true;
    std::thread([&] {
        otherOpened = OpenClipboard(nullptr);
        otherEmptied = EmptyClipboard();
    }).join();
    EXPECT_FALSE(otherOpened);
    EXPECT_FALSE(otherEmptied);
    EXPECT_TRUE(CloseClipboard());
    // The single close above was enough despite two opens, so another thread now gets in.
    std::thread([&] {
        otherOpened = OpenClipboard(nullptr);
        CloseClipboard();
    }).join();
    EXPECT_TRUE(otherOpened);
}
