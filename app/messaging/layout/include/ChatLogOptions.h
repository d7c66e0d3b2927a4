// What the chat log reads of the message window's settings and fonts. The
// message window fills it from its settings record; until then (and in
// tests) the defaults of a new settings record apply.
#pragma once

#include <windows.h>

struct ChatLogOptions {
    int showNames = 1;
    int showTime = 0;
    int textOnNewLine = 0;
    int maxSmileys = 10;
    int caretLeftRight = 1;
    int caretUpDown = 1;
    // lfHeight of the text font in 96-dpi pixels (sign kept).
    int textFontHeight = 14;
    // Fonts, owned by whoever fills the record; null uses the system font.
    HFONT nameFont = nullptr;
    HFONT timeFont = nullptr;
    HFONT textFont = nullptr;
};
