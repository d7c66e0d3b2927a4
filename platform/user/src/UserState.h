// Process-wide window state: classes, the window tree, focus and capture.
// Everything here is guarded by CUserState::Lock(); window procedures are
// never called while it is held.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "winuser.h"

namespace jux::user {

class CMessageQueue;

struct WindowClass {
    ATOM atom = 0;
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windows = 0;  // live windows of the class
};

struct ScrollBarState {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = false;
    bool enabled = true;
};

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string text;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<uint8_t> extra;
    Window* parent = nullptr;
    HWND owner = nullptr;
    std::vector<Window*> children;  // front = top of the z-order
    RECT rect{};                    // window rectangle in the parent's client coordinates
    std::shared_ptr<CMessageQueue> queue;
    // Pending paint: bounding box of the invalid client area.
    bool hasUpdate = false;
    bool erase = false;
    bool frameDirty = false;
    RECT update{};
    ScrollBarState vbar;
    ScrollBarState hbar;
    bool created = false;  // WM_CREATE has returned
    bool destroying = false;
    bool isDesktop = false;
};

class CUserState {
public:
    static CUserState& Get();

    std::recursive_mutex& Lock() { return m_lock; }

    Window* Find(HWND hwnd) const;
    Window* Desktop() { return m_desktop.get(); }
    Window* Add(std::unique_ptr<Window> window);
    void Remove(HWND hwnd);

    std::shared_ptr<WindowClass> FindClass(LPCWSTR name) const;
    ATOM AddClass(std::shared_ptr<WindowClass> cls);
    bool RemoveClass(LPCWSTR name);

    template <class F>
    void ForEachWindow(F&& f) {
        for (auto& [h, w] : m_windows) {
            f(w.get());
        }
    }

    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    HWND foreground = nullptr;

private:
    CUserState();

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<Window> m_desktop;
    std::unordered_map<HWND, std::unique_ptr<Window>> m_windows;
    std::map<std::u16string, std::shared_ptr<WindowClass>> m_classes;  // key: lower-case name
    uintptr_t m_nextHandle = 0x10000;
    ATOM m_nextAtom = 0xC000;
};

using Guard = std::lock_guard<std::recursive_mutex>;

// Helpers on the tree; call with the lock held.
RECT ClientRectOf(const Window* w);              // in the window's own client coordinates
RECT ClientRectInParent(const Window* w);        // client area in the parent's client coordinates
POINT ClientOriginOnScreen(const Window* w);
RECT WindowRectOnScreen(const Window* w);
bool IsVisibleChain(const Window* w);
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
// Visible part of the window's client (or whole window) area on the screen,
// cut by its ancestors' client areas; empty when hidden.
RECT VisibleScreenRect(const Window* w, bool client);
int ScrollBarWidth();
std::u16string LowerName(LPCWSTR name);

}  // namespace jux::user
