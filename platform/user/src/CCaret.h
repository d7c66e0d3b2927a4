// The one caret of the system: an inverted bar in a window that blinks.
#pragma once

#include <memory>
#include <mutex>

#include "winuser.h"

namespace jux::user {

class CMessageQueue;

class CCaret {
public:
    static CCaret& Get();

    bool Create(HWND hwnd, int width, int height);
    bool Destroy();
    bool Show(HWND hwnd);
    bool Hide(HWND hwnd);
    bool SetPos(int x, int y);
    bool GetPos(POINT* point);
    // The window whose caret shows now (blinking), or null.
    HWND ShownIn();
    // Painting of `hwnd` starts or ends: the caret leaves and comes back.
    void BeforePaint(HWND hwnd);
    void AfterPaint(HWND hwnd);
    // The window is being destroyed: the caret goes with it, undrawn.
    void WindowGone(HWND hwnd);

private:
    static void OnBlink(HWND, UINT, UINT_PTR, DWORD);
    // Inverts the caret's pixels when the drawn state must change. Lock held.
    void Draw(bool on);

    std::recursive_mutex m_lock;
    HWND m_hwnd = nullptr;
    int m_width = 0;
    int m_height = 0;
    POINT m_pos{};
    int m_hidden = 1;  // ShowCaret calls still needed
    bool m_drawn = false;
    UINT_PTR m_timer = 0;
    std::shared_ptr<CMessageQueue> m_queue;
};

}  // namespace jux::user
