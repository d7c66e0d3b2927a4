// Where the screen is shown and where stylus and keys come from.
#pragma once

#include <string>

#include "jux/Surface.h"

namespace jux::display {

class IDisplayBackend {
public:
    virtual ~IDisplayBackend() = default;
    // True when the display thread must wait in Wait() for the back end's events.
    virtual bool WaitsForEvents() const = 0;
    // Waits up to `timeoutMs` for events and hands them to the windowing layer.
    virtual void Wait(int timeoutMs) = 0;
    // Ends a Wait() from any thread.
    virtual void Wake() = 0;
    // Shows `dirty` (screen coordinates) of the screen surface.
    virtual void Present(const Surface& screen, const RECT& dirty) = 0;
    // The screen changed size (rotation).
    virtual void Resize(int width, int height) = 0;
    // The desktop's clipboard, where there is one.
    virtual bool SetClipboardText(const std::u16string& text) { return false; }
    virtual bool GetClipboardText(std::u16string* text) { return false; }
};

}  // namespace jux::display
