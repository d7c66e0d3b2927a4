// The SDL back end on SDL's memory-only video driver: the screen goes to the
// window's own surface, scaled, with no renderer, and follows a rotation; the
// window is shown with its first frame.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "CSdlBackend.h"

namespace {

uint32_t WindowPixel(SDL_Window* window, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || x >= surface->w || y >= surface->h)
        return 0;
    auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t value = *reinterpret_cast<const uint32_t*>(row + x * 4);
    uint8_t r, g, b;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

TEST(SdlBackend, PresentsThroughTheWindowSurfaceScaledAndRotated)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto backend = jux::display::CSdlBackend::Create(24, 32);
    ASSERT_TRUE(backend);
    SDL_Window* window = backend->Window();
    EXPECT_EQ(SDL_GetRenderer(window), nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_TRUE(surface);
    const int scale = surface->w / 24;
    ASSERT_GE(scale, 1);
    EXPECT_EQ(surface->h, 32 * scale);

    std::vector<uint32_t> pixels(24 * 32, 0xFF0000FFu);
    pixels[4 * 24 + 3] = 0xFF00FF00u;
    // Alpha is not blended: a pixel with alpha 0 still shows its colour.
    pixels[5 * 24 + 3] = 0x00FF0000u;
    jux::Surface screen{pixels.data(), 24, 32, 24};
    // The window maps with its first frame, not before.
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    backend->Present(screen, RECT{0, 0, 24, 32});
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0u);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_EQ(WindowPixel(window, 3 * scale, 4 * scale), 0x00FF00u);
    EXPECT_EQ(WindowPixel(window, 3 * scale + scale - 1, 4 * scale + scale - 1), 0x00FF00u);
    EXPECT_EQ(WindowPixel(window, 3 * scale, 5 * scale), 0xFF0000u);
    EXPECT_EQ(WindowPixel(window, 0, 0), 0x0000FFu);

    // Only the dirty rectangle is copied.
    pixels[0] = 0xFFFFFFFFu;
    pixels[10 * 24 + 10] = 0xFFFFFFFFu;
    backend->Present(screen, RECT{10, 10, 11, 11});
    EXPECT_EQ(WindowPixel(window, 10 * scale, 10 * scale), 0xFFFFFFu);
    EXPECT_EQ(WindowPixel(window, 0, 0), 0x0000FFu);

    // Turned: the window takes the new shape at the same scale.
    backend->Resize(32, 24);
    std::vector<uint32_t> turned(32 * 24, 0xFF00FF00u);
    jux::Surface rotated{turned.data(), 32, 24, 32};
    backend->Present(rotated, RECT{0, 0, 32, 24});
    surface = SDL_GetWindowSurface(window);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->w, 32 * scale);
    EXPECT_EQ(surface->h, 24 * scale);
    EXPECT_EQ(WindowPixel(window, 31 * scale, 23 * scale), 0x00FF00u);
    EXPECT_EQ(SDL_GetRenderer(window), nullptr);
}

}  // namespace
