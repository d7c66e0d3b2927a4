// Reads the text of a soft key of a shell menu bar, for tests.
#pragma once

#include <string>

#include <commctrl.h>

// "<none>" when the bar has no button at that position.
inline std::u16string SoftKeyText(HWND bar, int index) {
    TBBUTTON button{};
    if (!SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button))) {
        return u"<none>";
    }
    WCHAR text[64] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(button.idCommand), reinterpret_cast<LPARAM>(&info));
    return text;
}
