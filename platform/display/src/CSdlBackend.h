// The screen in an SDL window on the desktop: the left mouse button is the
// stylus, typed text goes to the focused window, Ctrl+R turns the screen.
// The screen's pixels go to the window's own surface, scaled by a whole
// number; no GL renderer is used.
#pragma once

#include <memory>

#include "IDisplayBackend.h"

struct SDL_Window;
union SDL_Event;

namespace jux::display {

class CSdlBackend : public IDisplayBackend {
public:
    // Null when no display can be opened.
    static std::unique_ptr<CSdlBackend> Create(int width, int height);
    ~CSdlBackend() override;

    bool WaitsForEvents() const override { return true; }
    void Wait(int timeoutMs) override;
    void Wake() override;
    void Present(const Surface& screen, const RECT& dirty) override;
    void Resize(int width, int height) override;
    // The window, for tests.
    ::SDL_Window* Window() const { return m_window; }
    bool SetClipboardText(const std::u16string& text) override;
    bool GetClipboardText(std::u16string* text) override;

private:
    CSdlBackend() = default;
    void Handle(const ::SDL_Event& event);
    static int ScaleFor(int width, int height);

    SDL_Window* m_window = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_scale = 1;
    bool m_stylusDown = false;
    bool m_shown = false;
    unsigned m_wakeEvent = 0;
};

}  // namespace jux::display
