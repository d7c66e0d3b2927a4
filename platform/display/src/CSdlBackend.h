// The screen in an SDL window on the desktop: the left mouse button is the
// stylus, typed text goes to the focused window, Ctrl+R turns the screen.
#pragma once

#include <memory>

#include "IDisplayBackend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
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
    bool SetClipboardText(const std::u16string& text) override;
    bool GetClipboardText(std::u16string* text) override;

private:
    CSdlBackend() = default;
    bool MakeTexture();
    void Handle(const ::SDL_Event& event);
    static int ScaleFor(int width, int height);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_scale = 1;
    bool m_stylusDown = false;
    unsigned m_wakeEvent = 0;
};

}  // namespace jux::display
