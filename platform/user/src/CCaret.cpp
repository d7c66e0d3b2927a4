/*
 * Draws a blinking caret by inverting a rectangle in its window, with one shared object behind the
 * Win32 caret calls. Creating a caret replaces the previous one and starts a timer on the calling
 * thread's queue, whose ticks toggle the bar. Two pieces of state decide what is seen: a count of
 * outstanding hides, and whether the pixels are inverted right now. Moves and painting take the
 * bar off first and put it back afterwards, so that no stale inverted pixels remain.
 */
#include "CCaret.h"

#include "CMessageQueue.h"
#include "wingdi.h"

namespace jux::user {

namespace {
constexpr UINT kBlinkMs = 530;
}

CCaret& CCaret::Get() {
    static auto* caret = new CCaret();
    return *caret;
}

void CCaret::Draw(bool on) {
    // Inverting twice restores the pixels, so a second call for the same state must do nothing or
    // it would flip the bar the wrong way.
    if (m_drawn == on || !m_hwnd) {
        return;
    }
    m_drawn = on;
    if (HDC dc = GetDC(m_hwnd)) {
        RECT r{m_pos.x, m_pos.y, m_pos.x + m_width, m_pos.y + m_height};
        InvertRect(dc, &r);
        ReleaseDC(m_hwnd, dc);
    }
}

bool CCaret::Create(HWND hwnd, int width, int height) {
    if (!IsWindow(hwnd)) {
        return false;
    }
    Destroy();
    std::lock_guard lock(m_lock);
    m_hwnd = hwnd;
    m_width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    m_height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    m_pos = POINT{0, 0};
    // A new caret starts hidden, and the first Show draws it.
    m_hidden = 1;
    m_queue = CMessageQueue::Current();
    // A null window and id 0 make the queue choose a fresh id, which must be kept for KillTimer.
    m_timer = m_queue->SetTimer(nullptr, 0, kBlinkMs, OnBlink);
    return true;
}

bool CCaret::Destroy() {
    std::lock_guard lock(m_lock);
    if (!m_hwnd) {
        return false;
    }
    if (IsWindow(m_hwnd)) {
        Draw(false);
    }
    if (m_queue) {
        m_queue->KillTimer(nullptr, m_timer);
    }
    m_hwnd = nullptr;
    m_drawn = false;
    m_queue.reset();
    return true;
}

bool CCaret::Show(HWND hwnd) {
    std::lock_guard lock(m_lock);
    if (!m_hwnd || (hwnd && hwnd != m_hwnd)) {
        return false;
    }
    // Hides add up: after Create (1) and one Hide (2), two Shows are needed to reach 0. Further
    // Shows leave the count at 0.
    if (m_hidden > 0 && --m_hidden == 0) {
        Draw(true);
    }
    return true;
}

HWND CCaret::ShownIn() {
    std::lock_guard lock(m_lock);
    return m_hidden == 0 ? m_hwnd : nullptr;
}

bool CCaret::Hide(HWND hwnd) {
    std::lock_guard lock(m_lock);
    if (!m_hwnd || (hwnd && hwnd != m_hwnd)) {
        return false;
    }
    ++m_hidden;
    Draw(false);
    return true;
}

bool CCaret::SetPos(int x, int y) {
    std::lock_guard lock(m_lock);
    if (!m_hwnd) {
        return false;
    }
    bool was = m_drawn;
    Draw(false);
    m_pos = POINT{x, y};
    // A caret in the dark phase of its blink is drawn too, as long as it is not hidden.
    if (was || m_hidden == 0) {
        Draw(true);  // a moved caret shows at once
    }
    return true;
}

bool CCaret::GetPos(POINT* point) {
    std::lock_guard lock(m_lock);
    if (!point) {
        return false;
    }
    *point = m_pos;
    return m_hwnd != nullptr;
}

void CCaret::BeforePaint(HWND hwnd) {
    std::lock_guard lock(m_lock);
    if (hwnd == m_hwnd) {
        Draw(false);
    }
}

void CCaret::AfterPaint(HWND hwnd) {
    std::lock_guard lock(m_lock);
    if (hwnd == m_hwnd && m_hidden == 0) {
        Draw(true);
    }
}

void CCaret::WindowGone(HWND hwnd) {
    std::lock_guard lock(m_lock);
    if (hwnd != m_hwnd) {
        return;
    }
    if (m_queue) {
        m_queue->KillTimer(nullptr, m_timer);
    }
    m_hwnd = nullptr;
    m_drawn = false;
    m_queue.reset();
}

void CCaret::OnBlink(HWND, UINT, UINT_PTR, DWORD) {
    CCaret& c = Get();
    std::lock_guard lock(c.m_lock);
    // A WM_TIMER taken from the queue before the caret was destroyed can still be dispatched
    // afterwards.
    if (!c.m_hwnd || !IsWindow(c.m_hwnd)) {
        return;
    }
    if (c.m_hidden == 0) {
        c.Draw(!c.m_drawn);
    }
}

}  // namespace jux::user

using jux::user::CCaret;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) { return CCaret::Get().Create(hwnd, width, height); }
BOOL DestroyCaret() { return CCaret::Get().Destroy(); }
BOOL ShowCaret(HWND hwnd) { return CCaret::Get().Show(hwnd); }
BOOL HideCaret(HWND hwnd) { return CCaret::Get().Hide(hwnd); }
BOOL SetCaretPos(int x, int y) { return CCaret::Get().SetPos(x, y); }
BOOL GetCaretPos(LPPOINT point) { return CCaret::Get().GetPos(point); }
UINT GetCaretBlinkTime() { return 530; }
