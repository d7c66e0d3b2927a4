// What the preferences change on the contact list on screen: its mode, its
// online-only filter and its columns. GUI thread.
#pragma once

#include <windows.h>

class IClOptions {
public:
    // "CL online only" when the settings have none: offline contacts shown.
    // The main menu and the preferences assume the same.
    static constexpr BYTE OnlineOnlyDefault = 0;

    virtual void SetMode(int mode) = 0;
    virtual void SetOnlineOnly(bool onlineOnly) = 0;
    virtual void SetColumns(int count) = 0;
    virtual int GetMode() const = 0;

protected:
    ~IClOptions() = default;
};
