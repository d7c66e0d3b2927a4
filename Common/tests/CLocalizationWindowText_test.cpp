/*
 * Checks that window texts come from the loaded language pack, with the caller's text as fallback.
 * A top window and a child control are labelled through the static setters and read back, before a
 * pack is loaded, after it, and for an id the pack lacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "CLocalization.h"
#include "jux/TestScreen.h"

namespace {

const WCHAR* PlainClass()
{
    // The static initialiser runs once, so the class is registered a single time, after the
    // headless screen is in place.
    static const WCHAR* name = [] {
        jux::test::UseHeadlessScreen();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"LocalizationPlain";
        RegisterClassW(&wc);
        return u"LocalizationPlain";
    }();
    return name;
}

std::u16string TextOf(HWND wnd)
{
    WCHAR buffer[64] = {};
    int length = GetWindowTextW(wnd, buffer, 64);
    return std::u16string(buffer, length > 0 ? length : 0);
}

}  // namespace

TEST(LocalizationWindowText, PackTextOrFallback)
{
    HWND top = CreateWindowExW(0, PlainClass(), u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    // For a child window the menu argument carries the control id, by which the five-argument
    // setter finds it.
    HWND control = CreateWindowExW(0, PlainClass(), u"", WS_CHILD, 0, 0, 10, 10, top,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(1001)), nullptr, nullptr);
    ASSERT_TRUE(control);

    CLocalization loc(CJuxString((std::string(JUX_TEST_PACKS) + "/all").c_str(), 65001), u"Test_");
    CLocalization::SetWindowTextW(&loc, top, 0, u"Fallback");
    EXPECT_EQ(TextOf(top), u"Fallback");  // no pack loaded yet

    ASSERT_TRUE(loc.ChangeLang(u"Russian"));
    CLocalization::SetWindowTextW(&loc, top, 0, u"Hello");
    EXPECT_EQ(TextOf(top), u"Привет");
    CLocalization::SetWindowTextW(&loc, top, 1001, 1, u"OK");
    EXPECT_EQ(TextOf(control), u"ОК");
    CLocalization::SetWindowTextW(&loc, top, 1001, 50, u"Cancel");  // the pack lacks id 50
    EXPECT_EQ(TextOf(control), u"Cancel");
    // Destroys the child control as well.
    DestroyWindow(top);
}
