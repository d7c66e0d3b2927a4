/*
 * Shows the screen in an SDL window and turns SDL events into device input. Wait takes events from
 * the queue and Handle passes them on as stylus, key, character and wheel input; Present copies
 * the changed part of the surface to the window. Screen and window differ by the whole factor
 * m_scale, which Create picks once: positions are divided by it on the way in and rectangles
 * multiplied by it on the way out. Wake pushes an event of its own to end a wait early.
 */
#include "CSdlBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "CScreen.h"
#include "Utf.h"
#include "jux/MouseWheel.h"
#include "winuser.h"

namespace jux::user {
void DeliverMouse(UINT msg, POINT screenPoint, DWORD time);
void DeliverKey(UINT vk, bool down, bool fromText, DWORD time);
void DeliverChar(WCHAR ch);
void DeliverWheel(int delta, POINT screenPoint);
}

namespace jux::display {

namespace {

// Virtual-key code of an SDL key; 0 for keys the device does not have.
UINT VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        // Virtual-key codes of letters are the capital ASCII codes, whatever the Shift state.
        return static_cast<UINT>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<UINT>('0' + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return VK_F1 + static_cast<UINT>(key - SDLK_F1);
    }
    switch (key) {
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_LSHIFT: return VK_LSHIFT;
        case SDLK_RSHIFT: return VK_RSHIFT;
        // Left and right Ctrl share one code, as do the Alt keys below; the Shift keys keep their
        // sides.
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_VOLUMEUP: return VK_TVOLUMEUP;
        case SDLK_VOLUMEDOWN: return VK_TVOLUMEDOWN;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

// Keys whose characters arrive as SDL text input rather than through TranslateMessage.
bool TypesText(SDL_Keycode key) { return key >= SDLK_SPACE && key < SDLK_DELETE; }

// When the event happened, on GetTickCount's clock: SDL stamps it when it
// queues it, however late the loop takes it.
DWORD EventTime(const SDL_Event& event) {
    // The unsigned difference stays right when the tick counter wraps. Read as signed, a stamp
    // slightly ahead of now is negative and becomes 0 below.
    const auto age = static_cast<Sint32>(SDL_GetTicks() - event.common.timestamp);
    // Stamped at 1000 and taken at 1030, the event is dated 30 ms back; 60 seconds is the most it
    // goes back.
    return GetTickCount() - static_cast<DWORD>(std::clamp<Sint32>(age, 0, 60000));
}

}  // namespace

// The largest whole factor that keeps the window within nine tenths of the desktop. On 1920x1080,
// a 240x320 screen gets min(1728 / 240, 972 / 320) = 3; one that does not fit still gets 1.
int CSdlBackend::ScaleFor(int width, int height) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        return 1;
    }
    int scale = std::min(desktop.w * 9 / 10 / width, desktop.h * 9 / 10 / height);
    return std::clamp(scale, 1, 4);
}

std::unique_ptr<CSdlBackend> CSdlBackend::Create(int width, int height) {
    // Every pixel is drawn by our own GDI: the window's plain framebuffer is
    // enough, and no GL driver (with threads and heap of its own) is loaded.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return nullptr;
    }
    // From here on a failed return destroys b, whose destructor closes the window and quits SDL.
    std::unique_ptr<CSdlBackend> b(new CSdlBackend());
    b->m_width = width;
    b->m_height = height;
    b->m_scale = ScaleFor(width, height);
    // Hidden until the first frame is ready, so that the window maps with it.
    b->m_window = SDL_CreateWindow("Jux", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * b->m_scale,
                                   height * b->m_scale, SDL_WINDOW_HIDDEN);
    // The window surface is asked for now so that a display that cannot give one fails here, where
    // the caller can still fall back.
    if (!b->m_window || !SDL_GetWindowSurface(b->m_window)) {
        return nullptr;
    }
    // Handle has no case for this type: its one effect is to end the wait.
    b->m_wakeEvent = SDL_RegisterEvents(1);
    // Without text input there are no SDL_TEXTINPUT events, and so no characters.
    SDL_StartTextInput();
    return b;
}

CSdlBackend::~CSdlBackend() {
    if (m_window) {
        // The window has to go before SDL_Quit shuts the video system down.
        SDL_DestroyWindow(m_window);
    }
    SDL_Quit();
}

// Blocks for the first event only, then empties the queue, so a burst of input is handled in one
// call.
void CSdlBackend::Wait(int timeoutMs) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, timeoutMs)) {
        return;
    }
    Handle(event);
    while (SDL_PollEvent(&event)) {
        Handle(event);
    }
}

// May come from any thread: SDL_PushEvent can be called outside the thread that waits.
void CSdlBackend::Wake() {
    SDL_Event event{};
    event.type = m_wakeEvent;
    SDL_PushEvent(&event);
}

void CSdlBackend::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: {
            // Closing the desktop window closes the program's window; with
            // none in front the program is asked to end.
            HWND fg = GetForegroundWindow();
            if (fg) {
                PostMessageW(fg, WM_CLOSE, 0, 0);
            } else {
                PostQuitMessage(0);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                // Remembered so that motion is passed on only between press and release.
                m_stylusDown = event.type == SDL_MOUSEBUTTONDOWN;
                // Window pixels to screen pixels: x 250 at scale 2 is 125.
                POINT p{event.button.x / m_scale, event.button.y / m_scale};
                user::DeliverMouse(m_stylusDown ? WM_LBUTTONDOWN : WM_LBUTTONUP, p, EventTime(event));
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_stylusDown) {  // a stylus only moves while it touches the screen
                user::DeliverMouse(WM_MOUSEMOVE, POINT{event.motion.x / m_scale, event.motion.y / m_scale},
                                   EventTime(event));
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            // A flipped wheel reports the opposite sign, which is undone here. Purely sideways
            // turns have y 0 and are dropped.
            int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (notches != 0) {
                user::DeliverWheel(notches * WHEEL_DELTA, POINT{x / m_scale, y / m_scale});
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode key = event.key.keysym.sym;
            bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
            // Ctrl+R turns the screen and is kept from the program, press and release alike.
            // Repeats are ignored, so holding it turns the screen once.
            if (key == SDLK_r && ctrl) {
                if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                    CScreen::Get().Rotate();
                }
                break;
            }
            UINT vk = VirtualKey(key);
            if (vk) {
                // The third argument says that the character follows as SDL_TEXTINPUT, so it must
                // not be made from the key as well. With Ctrl held no text is expected.
                user::DeliverKey(vk, event.type == SDL_KEYDOWN, TypesText(key) && !ctrl, EventTime(event));
            }
            break;
        }
        case SDL_TEXTINPUT:
            // Sent by UTF-16 unit: a character beyond U+FFFF arrives as two calls, high surrogate
            // first.
            for (char16_t c : Utf8ToUtf16(event.text.text)) {
                user::DeliverChar(c);
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The window surface still holds the last frame, so it is shown again without a
                // new Present.
                SDL_UpdateWindowSurface(m_window);
            }
            break;
        default:
            break;
    }
}

void CSdlBackend::Present(const Surface& screen, const RECT& dirty) {
    if (!m_shown) {
        // Mapping waits for the server, so the frame drawn next is not lost.
        SDL_ShowWindow(m_window);
        m_shown = true;
    }
    // The window surface is looked up each time: a size change replaces it.
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target) {
        return;
    }
    // Wraps the screen's pixels without copying them. The pitch is in bytes: a stride of 640
    // pixels is 2560.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(screen.pixels, screen.width, screen.height, 32,
                                                             screen.stride * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source) {
        return;
    }
    // Copies the pixels as they are; otherwise their alpha would blend them with the old frame.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect from{dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top};
    // At scale 2, a 30x40 area at (10, 20) becomes 60x80 at (20, 40).
    SDL_Rect to{from.x * m_scale, from.y * m_scale, from.w * m_scale, from.h * m_scale};
    if (m_scale == 1) {
        SDL_BlitSurface(source, &from, target, &to);
    } else {
        SDL_BlitScaled(source, &from, target, &to);
    }
    SDL_FreeSurface(source);
    // The blit leaves the clipped rectangle in to, so only what was drawn is sent to the window.
    SDL_UpdateWindowSurfaceRects(m_window, &to, 1);
}

void CSdlBackend::Resize(int width, int height) {
    m_width = width;
    m_height = height;
    // The scale from Create is kept. The next Present looks up the surface that fits the new size.
    SDL_SetWindowSize(m_window, width * m_scale, height * m_scale);
    SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool CSdlBackend::SetClipboardText(const std::u16string& text) {
    return SDL_SetClipboardText(Utf16ToUtf8(text).c_str()) == 0;
}

bool CSdlBackend::GetClipboardText(std::u16string* text) {
    // An empty clipboard gives false and leaves text as it was.
    if (!SDL_HasClipboardText()) {
        return false;
    }
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) {
        return false;
    }
    *text = Utf8ToUtf16(utf8);
    // SDL allocates the string for the caller, who must free it with SDL_free.
    SDL_free(utf8);
    return true;
}

}  // namespace jux::display
