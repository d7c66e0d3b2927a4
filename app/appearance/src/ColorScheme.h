// The 21 colours of a skin, COLORREF values (0x00BBGGRR). Entry n (1 to 21)
// has a fixed meaning and sits at index n - 1.
#pragma once

#include <windows.h>

namespace SchemeColor {

enum : int {
    AccountNameText = 1,
    AccountButton,
    AccountButtonGradient,
    Divider,
    GroupName,
    GroupOnlineCounter,
    Online,
    Offline,
    NotInList,
    Focus,
    FocusGradient,
    FocusFrame,
    IncomingTimestamp,
    OutgoingTimestamp,
    MessageText,
    CustomStatusText,
    Highlighting,
    HighlightText,
    Link,
    HistorySeparator,
    EditingText,
};

}  // namespace SchemeColor

struct ColorScheme {
    static constexpr int Count = 21;

    COLORREF colors[Count];

    // Colour of entry n (1 to 21); black outside.
    COLORREF Get(int n) const { return n >= 1 && n <= Count ? colors[n - 1] : 0; }
};

inline constexpr ColorScheme DefaultColorScheme = {{
    0x008000, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x804000, 0xFF0000, 0xFF0000,
    0x0000FF, 0x800000, 0xC0D9F4, 0xFFFFFF, 0x357EC9, 0x0000FF, 0xFF0000,
    0x000000, 0x000080, 0x800000, 0xFFFFFF, 0x800000, 0x005353, 0x000000,
}};
