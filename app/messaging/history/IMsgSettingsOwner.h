// What the message-window settings record needs of its owner, the message
// window: re-applying a changed group of options and the window that the
// volume keys scroll. GUI thread only.
#pragma once

#include <windows.h>

class IMsgSettingsOwner {
public:
    // What changed: 1 chat-log formatting or log fonts, 2 input (lines, Send
    // button, input font), 3 bottom toolbar, 4 keys and soft keys.
    virtual void ApplySettings(int what) = 0;
    // The window that receives WM_VSCROLL from the volume keys.
    virtual HWND GetVolumeScrollWindow() = 0;

protected:
    ~IMsgSettingsOwner() = default;
};
