// Chat log options with the defaults of a new message-window settings record
// and fonts of its own (Tahoma: names 12 bold, time 12, text 14, scaled to
// the screen), for logs shown before the message window supplies its own.
#pragma once

#include "ChatLogOptions.h"

class CChatLogDefaults {
public:
    CChatLogDefaults();
    ~CChatLogDefaults();
    CChatLogDefaults(const CChatLogDefaults&) = delete;
    CChatLogDefaults& operator=(const CChatLogDefaults&) = delete;

    const ChatLogOptions& Get() const { return m_options; }

    // A font of the face at a 96-dpi height, scaled to the screen.
    static HFONT MakeFont(int height, int weight);

private:
    ChatLogOptions m_options;
};
