/*
 * Owns every window and window class of the process and answers geometric questions about the
 * window tree. Windows live in a map by handle, while parent and children links are plain pointers
 * into it, so a window has to be unlinked before it is removed. A window stores its rectangle in
 * its parent's client coordinates, and the helpers reach screen coordinates by walking up the
 * parents and adding client origins. Nothing here takes the lock; callers hold it for as long as
 * they use a returned Window pointer.
 */
#include "UserState.h"

#include <algorithm>

#include "Rects.h"

#include "../../display/src/CScreen.h"

namespace jux::user {

CUserState& CUserState::Get() {
    static auto* state = new CUserState();  // lives until exit; windows may outlive main's statics
    return *state;
}

CUserState::CUserState() {
    m_desktop = std::make_unique<Window>();
    m_desktop->hwnd = reinterpret_cast<HWND>(m_nextHandle);
    m_nextHandle += 4;
    m_desktop->isDesktop = true;
    m_desktop->style = WS_VISIBLE;
    m_desktop->created = true;
}

Window* CUserState::Find(HWND hwnd) const {
    if (!hwnd) {
        return nullptr;
    }
    // The desktop is not in m_windows, so it needs its own test. For the same reason ForEachWindow
    // skips it and Remove cannot delete it.
    if (hwnd == m_desktop->hwnd) {
        return m_desktop.get();
    }
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// Takes ownership; the returned pointer stays valid until Remove, even when the map grows. Linking
// the window into its parent's children is left to the caller.
Window* CUserState::Add(std::unique_ptr<Window> window) {
    // Handles keep the low bits clear: callers may tag them.
    window->hwnd = reinterpret_cast<HWND>(m_nextHandle);
    m_nextHandle += 4;
    Window* w = window.get();
    m_windows[w->hwnd] = std::move(window);
    return w;
}

void CUserState::Remove(HWND hwnd) {
    m_windows.erase(hwnd);
}

std::u16string LowerName(LPCWSTR name) {
    std::u16string s;
    if (IS_INTRESOURCE(name)) {
        // An atom becomes a two-character key, '#' followed by the atom value as a single
        // character.
        return std::u16string{u'#', static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(name))};
    }
    for (; *name; ++name) {
        WCHAR c = *name;
        // Only ASCII letters are folded; other characters must match exactly.
        s.push_back(c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c);
    }
    return s;
}

std::shared_ptr<WindowClass> CUserState::FindClass(LPCWSTR name) const {
    if (!name) {
        return nullptr;
    }
    if (IS_INTRESOURCE(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        // The map is keyed by name, so looking up an atom scans the classes.
        for (auto& [key, cls] : m_classes) {
            if (cls->atom == atom) {
                return cls;
            }
        }
        return nullptr;
    }
    auto it = m_classes.find(LowerName(name));
    return it == m_classes.end() ? nullptr : it->second;
}

ATOM CUserState::AddClass(std::shared_ptr<WindowClass> cls) {
    auto key = LowerName(cls->name.c_str());
    // Names that differ only in ASCII case are duplicates, and the class already registered stays.
    if (m_classes.count(key)) {
        return 0;
    }
    cls->atom = m_nextAtom++;
    m_classes[key] = cls;
    return cls->atom;
}

bool CUserState::RemoveClass(LPCWSTR name) {
    auto cls = FindClass(name);
    if (!cls || cls->windows > 0) {
        return false;
    }
    // The key is rebuilt from the stored name because the argument may have been an atom.
    m_classes.erase(LowerName(cls->name.c_str()));
    return true;
}

int ScrollBarWidth() {
    return (13 * display::CScreen::Get().Dpi() + 48) / 96;
}

RECT ClientRectInParent(const Window* w) {
    if (w->isDesktop) {
        auto size = display::CScreen::Get().Size();
        return RECT{0, 0, size.cx, size.cy};
    }
    // A bordered window at 10,10,110,60 has the client area 11,11,109,59. A vertical scroll bar at
    // 96 dpi takes 13 more and moves the right edge to 96.
    RECT r = w->rect;
    if (w->style & WS_BORDER) {
        r = Inflate(r, -1, -1);
    }
    if (w->vbar.shown) {
        r.right -= ScrollBarWidth();
    }
    if (w->hbar.shown) {
        r.bottom -= ScrollBarWidth();
    }
    // A window smaller than its border and bars gets an empty client area, not a negative size.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

RECT ClientRectOf(const Window* w) {
    RECT r = ClientRectInParent(w);
    return RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

POINT ClientOriginOnScreen(const Window* w) {
    POINT p{0, 0};
    for (; w && !w->isDesktop; w = w->parent) {
        RECT c = ClientRectInParent(w);
        p.x += c.left;
        p.y += c.top;
    }
    return p;
}

RECT WindowRectOnScreen(const Window* w) {
    if (w->isDesktop) {
        return ClientRectInParent(w);
    }
    POINT o = w->parent ? ClientOriginOnScreen(w->parent) : POINT{0, 0};
    RECT r = w->rect;
    r = Offset(r, o.x, o.y);
    return r;
}

bool IsVisibleChain(const Window* w) {
    // The desktop is created with WS_VISIBLE, so a chain that reaches it passes; one hidden
    // ancestor hides everything below.
    for (; w; w = w->parent) {
        if (!(w->style & WS_VISIBLE)) {
            return false;
        }
    }
    return true;
}

bool IsTopLevel(const Window* w) {
    return w->parent && w->parent->isDesktop;
}

Window* TopLevelOf(Window* w) {
    while (w && w->parent && !w->parent->isDesktop) {
        w = w->parent;
    }
    return w;
}

RECT VisibleScreenRect(const Window* w, bool client) {
    RECT empty{0, 0, 0, 0};
    if (!IsVisibleChain(w)) {
        return empty;
    }
    RECT r;
    if (client) {
        POINT o = ClientOriginOnScreen(w);
        r = ClientRectOf(w);
        r = Offset(r, o.x, o.y);
    } else {
        r = WindowRectOnScreen(w);
    }
    // Each ancestor's client area is brought to screen coordinates before the cut. Overlapping
    // siblings are not subtracted, so the result may include covered parts.
    for (const Window* p = w->parent; p; p = p->parent) {
        RECT pc = ClientRectOf(p);
        POINT o = ClientOriginOnScreen(p);
        pc = Offset(pc, o.x, o.y);
        r = Intersect(r, pc);
        if (Empty(r)) {
            return empty;
        }
    }
    return r;
}

}  // namespace jux::user
