// Base of the system's custom child windows.
//
// All of them share one window class, "Jux Wnd Class", registered by the
// first Create in the process. Every message goes to the object's OnMessage;
// painting is double-buffered: OnPaint draws into an off-screen bitmap that
// already holds the background (GetBkBrush, its origin aligned to the screen
// so a pattern continues across neighbouring windows).
//
// A window object and its window are used on the thread that created the
// window. The object owns the window: destroying the object destroys it.
#pragma once

#include <windows.h>

#include "CJuxDrawContext.h"

class CWnd {
public:
    CWnd(HINSTANCE instance, HWND parent);
    // Copies the handles; never makes a second window.
    CWnd(const CWnd& other);
    CWnd& operator=(const CWnd& other);

    operator HWND() const { return m_hWnd; }

    // Non-zero shows the window and brings it to the top; 0 hides it.
    void Show(int show);
    void Move(int x, int y);
    void Resize(int width, int height);
    void MoveAndResize(int x, int y, int width, int height);
    void MoveAndResize(const RECT& rect);
    void UpInZOrder();
    int GetClientWidth() const;
    int GetClientHeight() const;

    static constexpr const WCHAR* kClassName = u"Jux Wnd Class";

protected:
    // Handlers, in the order every deriving module shares.
    virtual void OnCreate();
    virtual void OnPaint(CJuxDrawContext* context);
    virtual void OnDestroy();
    // The input panel or the screen layout changed.
    virtual void OnChangeWindowSize();
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Background of the off-screen bitmap; the stock null brush paints nothing.
    virtual HBRUSH GetBkBrush();

public:
    // Destroys the window if it still exists. Declared after the handlers so
    // that their slots come first in every module's table.
    virtual ~CWnd();

protected:
    // Creates the child window (WS_CHILD is added) at `rect`, in the parent's
    // client coordinates. 1 on success; 0 when the class could not be
    // registered or no window was made.
    int Create(DWORD style, const RECT& rect);
    static LRESULT sWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetParent() const { return m_hParent; }
    HINSTANCE GetInstance() const { return m_hInstance; }

    HWND m_hWnd = nullptr;
    HWND m_hParent = nullptr;
    HINSTANCE m_hInstance = nullptr;
};
