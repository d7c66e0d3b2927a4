/*
 * Ties one child window to one object. Create passes `this` to the window, sWndProc stores that
 * pointer in the window on WM_CREATE, and OnMessage then turns messages into calls to virtual
 * hooks such as OnCreate and OnPaint, which do nothing here until a subclass overrides them.
 * m_hWnd is filled in during WM_CREATE and cleared at WM_NCDESTROY, so the size, position and
 * visibility calls need a successful Create first.
 */
#include "CWnd.h"

#include <mutex>

#include "BufferedPaint.h"

namespace {

std::mutex g_classLock;
bool g_classRegistered = false;

// Registers the window class once per process; later windows share the instance and procedure of
// the first successful call. A failed registration leaves the flag false, so the next call tries
// again.
bool EnsureClass(HINSTANCE instance, WNDPROC proc) {
    std::lock_guard lock(g_classLock);
    if (!g_classRegistered) {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        wc.lpszClassName = CWnd::kClassName;
        g_classRegistered = RegisterClassW(&wc) != 0;
    }
    return g_classRegistered;
}

}  // namespace

CWnd::CWnd(HINSTANCE instance, HWND parent) : m_hParent(parent), m_hInstance(instance) {}

CWnd::CWnd(const CWnd& other) = default;
CWnd& CWnd::operator=(const CWnd& other) = default;

CWnd::~CWnd() {
    // The window may already have gone with its parent. The subclass part is destroyed by now, so
    // a WM_DESTROY sent from here reaches CWnd's own OnDestroy, not an override.
    if (m_hWnd && IsWindow(m_hWnd)) {
        DestroyWindow(m_hWnd);
    }
}

int CWnd::Create(DWORD style, const RECT& rect) {
    if (!EnsureClass(m_hInstance, &CWnd::sWndProc)) {
        return 0;
    }
    // WM_CREATE is handled inside this call, so m_hWnd is set and OnCreate has run before it
    // returns.
    HWND hwnd = CreateWindowExW(0, kClassName, nullptr, style | WS_CHILD, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, m_hParent, nullptr, m_hInstance, this);
    return hwnd ? 1 : 0;
}

LRESULT CWnd::sWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        // OnMessage gets no window handle, so WM_CREATE carries it in wParam, which that message
        // leaves unused.
        wParam = reinterpret_cast<WPARAM>(hwnd);
    }
    auto* self = reinterpret_cast<CWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) {
        return 0;
    }
    LRESULT result = self->OnMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is gone: the object must not reach it any more.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // `self` is read after OnMessage has run, so a WM_NCDESTROY handler must not delete the
        // object.
        if (self->m_hWnd == hwnd) {
            self->m_hWnd = nullptr;
        }
    }
    return result;
}

void CWnd::Show(int show) {
    if (show) {
        SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    } else {
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    }
}

void CWnd::Move(int x, int y) { SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }

void CWnd::Resize(int width, int height) {
    SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void CWnd::MoveAndResize(int x, int y, int width, int height) {
    SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER);
}

void CWnd::MoveAndResize(const RECT& rect) {
    MoveAndResize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Also shows the window if it was hidden.
void CWnd::UpInZOrder() { SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); }

int CWnd::GetClientWidth() const {
    RECT r{};
    GetClientRect(m_hWnd, &r);
    return r.right - r.left;
}

int CWnd::GetClientHeight() const {
    RECT r{};
    GetClientRect(m_hWnd, &r);
    return r.bottom - r.top;
}

void CWnd::OnCreate() {}
void CWnd::OnPaint(CJuxDrawContext*) {}
void CWnd::OnDestroy() {}
void CWnd::OnChangeWindowSize() {}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {}
HBRUSH CWnd::GetBkBrush() { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

LRESULT CWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            m_hWnd = reinterpret_cast<HWND>(wParam);
            OnCreate();
            return 1;
        // Reports the background as erased; GetBkBrush supplies it at paint time instead.
        case WM_ERASEBKGND:
            return 1;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_PAINT:
            jux::paint::PaintBuffered(m_hWnd, GetBkBrush(), [this](HDC dc) {
                // The context lives only for this callback, so OnPaint must not keep the pointer.
                CJuxDrawContext context{dc};
                OnPaint(&context);
            });
            return 0;
        case WM_SETTINGCHANGE:
            if (wParam == SETTINGCHANGE_RESET || wParam == SPI_SETSIPINFO) {
                OnChangeWindowSize();
            }
            return 0;
        case WM_WINDOWPOSCHANGED:
            OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // Child controls get the same brush as the window's own background, so overriding
            // GetBkBrush changes both.
            return jux::paint::AlignedControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                                   GetBkBrush());
        default:
            return 0;
    }
}
