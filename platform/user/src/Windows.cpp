// Creating and destroying windows, and walking the window tree.
#include <algorithm>

#include "../../display/src/CScreen.h"
#include "CCaret.h"
#include "Rects.h"
#include "WindowProcs.h"
#include "ZOrder.h"

using namespace jux::user;

namespace {

CUserState& S() { return CUserState::Get(); }

void DestroyTree(HWND hwnd);

// Works from the top down: a window gets WM_DESTROY before its children do. The procedure runs
// without the lock, and the children are read after it returns, so those the handler destroyed or
// added are accounted for. Handles are copied instead of pointers because each nested call may
// remove windows from the tree.
void SendDestroy(HWND hwnd) {
    CallWindow(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return;
        }
        for (Window* c : w->children) {
            // From here a DestroyWindow call on the child returns FALSE and CreateWindowExW
            // refuses to put new children under it, so handlers can't start a second teardown.
            c->destroying = true;
            children.push_back(c->hwnd);
        }
    }
    for (HWND c : children) {
        SendDestroy(c);
    }
}

// WM_NCDESTROY children first, then the window leaves the tree.
void DestroyTree(HWND hwnd) {
    // The handles are copied because each nested call erases its window from this very children
    // list.
    std::vector<HWND> children;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return;
        }
        for (Window* c : w->children) {
            children.push_back(c->hwnd);
        }
    }
    for (HWND c : children) {
        DestroyTree(c);
    }
    CallWindow(hwnd, WM_NCDESTROY, 0, 0);
    CCaret::Get().WindowGone(hwnd);
    Guard lock(S().Lock());
    // Looked up again: the lock was free during WM_NCDESTROY, so a pointer from the first lookup
    // might no longer be valid.
    Window* w = S().Find(hwnd);
    if (!w) {
        return;
    }
    // Timers and queued messages go while the handle still resolves, so the queue delivers nothing
    // for a window that has left the tree.
    if (w->queue) {
        w->queue->KillWindowTimers(hwnd);
        w->queue->DropWindowMessages(hwnd);
    }
    if (w->parent) {
        std::erase(w->parent->children, w);
    }
    // A child attached after the handles were copied would otherwise keep a pointer to a removed
    // parent.
    for (Window* c : w->children) {
        c->parent = nullptr;
    }
    // Balances the increment in CreateWindowExW.
    if (w->cls) {
        --w->cls->windows;
    }
    if (S().focus == hwnd) {
        S().focus = nullptr;
    }
    if (S().capture == hwnd) {
        S().capture = nullptr;
    }
    if (S().active == hwnd) {
        S().active = nullptr;
    }
    if (S().foreground == hwnd) {
        S().foreground = nullptr;
        jux::display::CScreen::Get().MarkTaskBarDirty();
    }
    // Must come last, since the steps above still read through w.
    S().Remove(hwnd);
}

}  // namespace

// The window is built and linked under the lock, then told about it with the lock released:
// WM_CREATE, WM_SIZE, WM_MOVE and finally ShowWindow. Any of these handlers may destroy the
// window, so the code keeps only the handle and looks it up again after the calls.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    HWND hwnd;
    CREATESTRUCTW cs{};
    {
        Guard lock(S().Lock());
        auto cls = S().FindClass(className);
        if (!cls) {
            return nullptr;
        }
        Window* parentWindow = nullptr;
        HWND owner = nullptr;
        // The parent argument has two meanings. With WS_CHILD it must name a live window, which
        // becomes the parent in the tree. Without it the desktop is the parent, and the argument,
        // if it resolves, gives the owner, raised to its top-level window.
        if (style & WS_CHILD) {
            parentWindow = S().Find(parent);
            if (!parentWindow || parentWindow->destroying) {
                return nullptr;
            }
        } else {
            parentWindow = S().Desktop();
            if (Window* o = S().Find(parent)) {
                owner = TopLevelOf(o)->hwnd;
            }
        }
        if (IsTopLevelParent(parentWindow)) {
            jux::display::CScreen::Get().ClaimDisplayThread();
            RECT work = jux::display::CScreen::Get().WorkArea();
            // CW_USEDEFAULT in x also replaces y, and in width also replaces height, whatever was
            // passed there. With a work area from 20 to 320 vertically, a default position gives y
            // = 20 and a default size gives height = 300.
            if (x == CW_USEDEFAULT) {
                x = work.left;
                y = work.top;
            }
            if (width == CW_USEDEFAULT) {
                width = work.right - work.left;
                height = work.bottom - work.top;
            }
        } else {
            if (x == CW_USEDEFAULT) {
                x = y = 0;
            }
            if (width == CW_USEDEFAULT) {
                width = height = 0;
            }
        }
        auto window = std::make_unique<Window>();
        window->cls = cls;
        window->proc = cls->proc;
        // Visibility is held back until ShowWindow at the end, so the window isn't shown before
        // its creation messages have run. The style in cs still has the bit.
        window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
        window->exStyle = exStyle;
        window->text = windowName ? windowName : u"";
        window->instance = instance;
        // For a child the menu argument carries its control id, the value GetDlgItem searches for.
        window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
        window->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        window->parent = parentWindow;
        window->owner = owner;
        // Negative sizes become empty ones: x = 10 with width = -5 gives left = right = 10.
        window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        window->queue = CMessageQueue::Current();
        window->vbar.shown = (style & WS_VSCROLL) != 0;
        window->hbar.shown = (style & WS_HSCROLL) != 0;
        Window* w = S().Add(std::move(window));
        // Needs parent and exStyle already set: the first selects the sibling list, the second
        // decides whether the window joins the topmost group.
        InsertInZOrder(w, HWND_TOP);
        ++cls->windows;
        hwnd = w->hwnd;
        // The structure lists height before width and y before x. Position and size have their
        // defaults filled in, but a negative size is passed on unclamped.
        cs = CREATESTRUCTW{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                           windowName, className, exStyle};
    }
    // A result of -1 rejects the creation. The window is already in the tree by now, so it goes
    // through the full DestroyWindow path.
    if (CallWindow(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    RECT client{};
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return nullptr;  // destroyed during WM_CREATE
        }
        w->created = true;
        client = ClientRectOf(w);
    }
    CallWindow(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return nullptr;
        }
        // From here client holds the position within the parent for WM_MOVE, no longer the size
        // sent with WM_SIZE.
        RECT c = ClientRectInParent(w);
        client = c;
    }
    CallWindow(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    if ((style & WS_VISIBLE) && IsWindow(hwnd)) {
        ShowWindow(hwnd, SW_SHOW);
    }
    // Checked once more because the WM_MOVE or show handlers may have destroyed the window.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Marks the window, destroys what it owns, hides it, passes activation on, then sends WM_DESTROY
// downwards and WM_NCDESTROY upwards while unlinking. The handle stays valid through all of this
// until DestroyTree removes it.
BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> owned;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        // The destroying test makes a repeated call, such as one from the window's own WM_DESTROY
        // handler, return FALSE instead of recursing.
        if (!w || w->isDesktop || w->destroying) {
            return FALSE;
        }
        // A window without a queue, or whose queue is closed, has no running owner to wait for, so
        // any thread may destroy it.
        if (w->queue && w->queue != CMessageQueue::Current() && !w->queue->IsClosed()) {
            return FALSE;  // only the thread that owns a window destroys it
        }
        w->destroying = true;
        // Owned windows are siblings in the tree, not children, so DestroyTree wouldn't reach
        // them. They are collected first and destroyed after the lock is released, because that
        // runs window procedures.
        S().ForEachWindow([&](Window* o) {
            if (o->owner == hwnd && !o->destroying) {
                owned.push_back(o->hwnd);
            }
        });
    }
    for (HWND o : owned) {
        DestroyWindow(o);
    }
    bool wasActive;
    {
        Guard lock(S().Lock());
        wasActive = S().active == hwnd;
    }
    // Hide it first so that what lies below is repainted.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Activation moves on only if the window was active before the hide and still is, so a choice
    // already made during the hide is kept.
    if (wasActive && GetActiveWindow() == hwnd) {
        ActivateNextTopLevel(hwnd);
    }
    SendDestroy(hwnd);
    DestroyTree(hwnd);
    return TRUE;
}

namespace jux::user {

// Lists the thread's top-level windows, then its windows that sit under another thread's window.
// Deeper ones go with their parents. The list is complete before the first DestroyWindow, which
// changes the lists being walked; a handle that has gone meanwhile just yields FALSE.
void DestroyThreadWindows(CMessageQueue* queue) {
    std::vector<HWND> mine;
    {
        Guard lock(S().Lock());
        for (Window* w : S().Desktop()->children) {
            if (w->queue.get() == queue) {
                mine.push_back(w->hwnd);
            }
        }
        // Children of other threads' windows go too.
        S().ForEachWindow([&](Window* w) {
            if (w->queue.get() == queue && w->parent && !w->parent->isDesktop && w->parent->queue.get() != queue) {
                mine.push_back(w->hwnd);
            }
        });
    }
    for (HWND h : mine) {
        DestroyWindow(h);
    }
}

}  // namespace jux::user

BOOL IsWindow(HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    return w && !w->isDesktop;
}

BOOL IsWindowVisible(HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    return w && IsVisibleChain(w);
}

// The search starts at the parent, so a window isn't its own child, and it stops below the
// desktop, so the desktop never counts as an ancestor.
BOOL IsChild(HWND parent, HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    for (Window* p = w ? w->parent : nullptr; p && !p->isDesktop; p = p->parent) {
        if (p->hwnd == parent) {
            return TRUE;
        }
    }
    return FALSE;
}

HWND GetDesktopWindow() {
    Guard lock(S().Lock());
    return S().Desktop()->hwnd;
}

// A window without WS_CHILD reports its owner, possibly null, and not the desktop it hangs under.
HWND GetParent(HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w || w->isDesktop) {
        return nullptr;
    }
    if (w->style & WS_CHILD) {
        return w->parent ? w->parent->hwnd : nullptr;
    }
    return w->owner;
}

// A null newParent means the desktop. The result is the previous parent, which for a top-level
// window is the desktop's handle; null reports failure.
HWND SetParent(HWND child, HWND newParent) {
    RECT before{};
    HWND old = nullptr;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(child);
        Window* p = newParent ? S().Find(newParent) : S().Desktop();
        if (!w || !p || w->isDesktop) {
            return nullptr;
        }
        // Starts at the new parent itself, so making a window its own parent is refused too.
        for (Window* a = p; a; a = a->parent) {
            if (a == w) {
                return nullptr;  // would make a cycle
            }
        }
        old = w->parent ? w->parent->hwnd : nullptr;
        // Taken before the move, because afterwards the old position can no longer be worked out.
        // It is the area to repaint once the window has left it.
        before = VisibleScreenRect(w, false);
        // InsertInZOrder erases only from the list of the current parent, so the old list has to
        // be cleaned before parent changes.
        std::erase(w->parent->children, w);
        w->parent = p;
        InsertInZOrder(w, HWND_TOP);
        if (IsVisibleChain(w)) {
            InvalidateRect(child, nullptr, TRUE);
        }
    }
    InvalidateScreenArea(before);
    return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w) {
        return nullptr;
    }
    if (cmd == GW_CHILD) {
        return w->children.empty() ? nullptr : w->children.front()->hwnd;
    }
    if (cmd == GW_OWNER) {
        return w->owner;
    }
    if (!w->parent) {
        return nullptr;
    }
    // Siblings are stored front to back, so GW_HWNDNEXT goes further down and GW_HWNDPREV goes up.
    // The list contains at least w itself, which keeps front and back valid.
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    switch (cmd) {
        case GW_HWNDFIRST: return sib.front()->hwnd;
        case GW_HWNDLAST: return sib.back()->hwnd;
        case GW_HWNDNEXT: return (it + 1 != sib.end()) ? (*(it + 1))->hwnd : nullptr;
        case GW_HWNDPREV: return it != sib.begin() ? (*(it - 1))->hwnd : nullptr;
        default: return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    Guard lock(S().Lock());
    Window* w = S().Find(dialog);
    if (!w) {
        return nullptr;
    }
    // Looks at direct children only; with duplicate ids the frontmost wins.
    for (Window* c : w->children) {
        if (c->id == id) {
            return c->hwnd;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}

// A null argument matches anything, while an unknown class name ends the search at once. Only
// top-level windows are tried, front to back, and those being destroyed are passed over.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    Guard lock(S().Lock());
    std::shared_ptr<WindowClass> cls;
    if (className) {
        cls = S().FindClass(className);
        if (!cls) {
            return nullptr;
        }
    }
    for (Window* w : S().Desktop()->children) {
        if ((!cls || w->cls == cls) && (!windowName || w->text == windowName) && !w->destroying) {
            return w->hwnd;
        }
    }
    return nullptr;
}

// The callback runs without the lock on a copied list, so it may create or destroy windows.
// Windows gone by their turn are skipped, new ones aren't visited, and a FALSE from the callback
// ends the walk and is returned.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> list;
    {
        Guard lock(S().Lock());
        for (Window* w : S().Desktop()->children) {
            list.push_back(w->hwnd);
        }
    }
    for (HWND h : list) {
        if (IsWindow(h) && !proc(h, param)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> list;
    {
        Guard lock(S().Lock());
        Window* p = S().Find(parent);
        if (!p) {
            return FALSE;
        }
        // Children are pushed in reverse so that the frontmost is popped first and each window
        // precedes its descendants. With children A and B, and C and D under A, the list becomes
        // A, C, D, B.
        std::vector<Window*> stack(p->children.rbegin(), p->children.rend());
        while (!stack.empty()) {
            Window* w = stack.back();
            stack.pop_back();
            list.push_back(w->hwnd);
            stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
        }
    }
    for (HWND h : list) {
        if (IsWindow(h) && !proc(h, param)) {
            return FALSE;
        }
    }
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (processId) {
        *processId = w ? 1 : 0;
    }
    return w && w->queue ? w->queue->ThreadId() : 0;
}
