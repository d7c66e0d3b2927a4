/*
 * Keeps notifications on one dedicated thread, which owns a hidden host window, the bubbles and
 * the list of notes. Public calls pack their arguments into a Request and have it handled on that
 * thread, where taps, timers and soft-key presses also arrive as messages, so the list needs no
 * lock. A note can outlive its bubble: hiding leaves its tray icon, from which the bubble can be
 * shown again, while removing frees the note and all it holds. The host window has to exist, or
 * have failed, before the first request is made.
 */
#include "NotificationHost.h"

#include <algorithm>
#include <cstdlib>
#include <future>

#include "CMenuBar.h"
#include "IconCopy.h"
#include "jux/Notifications.h"
#include "jux/TrayIcons.h"

namespace jux::shell {

// Atomic so that PressSoftKey can read it without going through the host thread, which sets and
// clears it.
std::atomic<HWND> CNotificationHost::s_shownBubble{nullptr};
CNotificationHost* CNotificationHost::s_self = nullptr;

namespace {

constexpr WCHAR kHostClass[] = u"JuxNotificationHost";
constexpr WCHAR kBubbleClass[] = u"JuxNotificationBubble";
// Carries a Request pointer in lParam, so it must be sent, not posted: the Request lives on the
// caller's stack.
constexpr UINT kRequest = WM_APP + 1;
constexpr UINT kTray = WM_APP + 2;
constexpr UINT kPress = WM_APP + 3;
constexpr UINT_PTR kDurationTimer = 1;
constexpr LRESULT kNotFound = 1168;  // ERROR_NOT_FOUND
enum Op { kAdd, kUpdate, kRemove, kGetData, kGetText };

// An integer resource id in place of a pointer counts as no text, just as null does.
std::u16string TextOf(LPCWSTR s) {
    return s && !IS_INTRESOURCE(s) ? std::u16string(s) : std::u16string();
}

// The negative height asks for a character height rather than a cell height. The caller deletes
// the font.
HFONT BubbleFont(bool bold) {
    return CreateFontW(-Scale(12), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"");
}

}  // namespace

CNotificationHost& CNotificationHost::Get() {
    // Made on first use and stopped at exit; never freed, so late calls find it.
    static CNotificationHost* host = [] {
        auto* h = new CNotificationHost();
        std::atexit([] {
            CNotificationHost& self = Get();
            // WM_CLOSE destroys the host window, its WM_DESTROY posts the quit message, and Run
            // then leaves its loop and clears the notes before the join returns.
            PostMessageW(self.m_host, WM_CLOSE, 0, 0);
            if (self.m_thread.joinable()) self.m_thread.join();
        });
        return h;
    }();
    return *host;
}

// Starts the host thread and waits until it has tried to create its window, so m_host is settled
// for the first Call. If creation fails the thread ends at once, and Call answers E_FAIL from then
// on.
CNotificationHost::CNotificationHost() {
    s_self = this;  // the window procedures run before Get() returns
    std::promise<HWND> ready;
    auto made = ready.get_future();
    m_thread = std::thread([this, &ready] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = kHostClass;
        RegisterClassW(&wc);
        WNDCLASSW bc{};
        bc.lpfnWndProc = BubbleProc;
        bc.lpszClassName = kBubbleClass;
        RegisterClassW(&bc);
        // Created on this thread because a window's messages go to the thread that made it. It is
        // never shown and serves only to receive them.
        HWND host = CreateWindowExW(0, kHostClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        m_host = host;
        ready.set_value(host);
        if (host) Run();
    });
    made.wait();
}

void CNotificationHost::Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Notes left over are released here because a window can only be destroyed by the thread that
    // created it. RemoveNote erases the entry, which is what ends this loop.
    while (!m_notes.empty()) {
        RemoveNote(*m_notes.back());
    }
}

LRESULT CALLBACK CNotificationHost::HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CNotificationHost& self = *s_self;
    switch (msg) {
        case kRequest: return self.Handle(*reinterpret_cast<Request*>(lParam));
        case kTray:
            // For tray messages wParam is the id given in UpdateTray and lParam the mouse message.
            // A press shows the bubble again, or lays it out anew if it is still open.
            if (lParam == WM_LBUTTONDOWN) {
                if (Note* n = self.FindByTray(static_cast<UINT>(wParam))) self.ShowBubble(*n);
            }
            return 0;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Has a request handled on the host thread and returns its result. A call already on that thread
// runs directly; from another, SendMessageW blocks until Handle is done, so the Request and what
// it points to need to last only until this returns.
LRESULT CNotificationHost::Call(Request& r) {
    if (!m_host) {
        return E_FAIL;
    }
    if (GetWindowThreadProcessId(m_host, nullptr) == GetCurrentThreadId()) {
        return Handle(r);
    }
    return SendMessageW(m_host, kRequest, 0, reinterpret_cast<LPARAM>(&r));
}

// A note is identified by clsid and id together, so two classes may use the same id. Null when
// there is none.
CNotificationHost::Note* CNotificationHost::Find(const CLSID& clsid, DWORD id) {
    for (auto& n : m_notes) {
        if (n->id == id && n->clsid == clsid) return n.get();
    }
    return nullptr;
}

// Null while a bubble is still being created or already being destroyed, since the note does not
// hold its handle then; BubbleProc passes such messages to DefWindowProcW.
CNotificationHost::Note* CNotificationHost::FindByBubble(HWND bubble) {
    for (auto& n : m_notes) {
        if (n->bubble == bubble) return n.get();
    }
    return nullptr;
}

CNotificationHost::Note* CNotificationHost::FindByTray(UINT trayId) {
    for (auto& n : m_notes) {
        if (n->trayId == trayId) return n.get();
    }
    return nullptr;
}

// Copies the fields chosen by mask into the note, with its own copies of the texts and the icon,
// so the caller may release its data afterwards.
void CNotificationHost::Fill(Note& n, DWORD mask, const SHNOTIFICATIONDATA& d) {
    if (mask & SHNUM_PRIORITY) n.priority = d.npPriority;
    if (mask & SHNUM_DURATION) n.duration = d.csDuration;
    if (mask & SHNUM_ICON) {
        HICON old = n.icon;
        n.icon = CopyIcon(d.hicon);
        // The tray gets the new icon before the old one is destroyed, so it is not left with a
        // dead handle. A note being added has no tray id yet; its icon is set up after Fill.
        if (n.trayId) UpdateTray(n, false);
        if (old) DestroyIcon(old);
    }
    if (mask & SHNUM_FLAGS) n.flags = d.grfFlags;
    if (mask & SHNUM_HTML) {
        n.html = TextOf(d.pszHTML);
        n.body = std::make_unique<CBubbleHtml>(n.html);
    }
    if (mask & SHNUM_TITLE) n.title = TextOf(d.pszTitle);
    // With SHNF_HASMENU the rgskn entries are not read and the keys keep what they had. The flag
    // comes from the incoming data even if mask leaves out SHNUM_FLAGS, because it tells what that
    // data holds.
    bool menu = d.grfFlags & SHNF_HASMENU;
    for (int k = 0; k < 2; ++k) {
        if ((mask & SHNUM_SOFTKEYS) && !menu) n.keys[k].title = TextOf(d.rgskn[k].pszTitle);
        // SHNUM_SOFTKEYCMDS alone changes commands and flags but leaves the titles.
        if ((mask & (SHNUM_SOFTKEYS | SHNUM_SOFTKEYCMDS)) && !menu) {
            n.keys[k].command = d.rgskn[k].skc.wpCmd;
            n.keys[k].flags = d.rgskn[k].skc.grfFlags;
        }
    }
}

// Carries out one request, on the host thread only, as it reads and changes the notes without a
// lock.
LRESULT CNotificationHost::Handle(Request& r) {
    switch (r.op) {
        case kAdd: {
            const SHNOTIFICATIONDATA& d = *r.in;
            Note* n = Find(d.clsid, d.dwID);
            if (!n) {
                // Held by pointer, so a Note keeps its address when the vector grows or another
                // note is erased.
                m_notes.push_back(std::make_unique<Note>());
                n = m_notes.back().get();
                n->clsid = d.clsid;
                n->id = d.dwID;
            }
            n->sink = d.hwndSink;
            n->lParam = d.lParam;
            // All mask bits are set: adding a pair that already exists replaces its contents but
            // keeps its tray icon.
            Fill(*n, 0xFFFFFFFFu, d);
            UpdateTray(*n, n->trayId == 0);
            if (d.grfFlags & SHNF_STRAIGHTTOTRAY) {
                HideBubble(*n);
            } else {
                ShowBubble(*n);
            }
            return ERROR_SUCCESS;
        }
        case kUpdate: {
            Note* n = Find(r.in->clsid, r.in->dwID);
            if (!n) return kNotFound;
            Fill(*n, r.mask, *r.in);
            // An update can hide a bubble or refresh an open one, but it does not open one.
            // Straight-to-tray hides it only when this update names the flags.
            if ((r.mask & SHNUM_FLAGS) && (n->flags & SHNF_STRAIGHTTOTRAY)) {
                HideBubble(*n);
            } else if (n->bubble) {
                LayoutBubble(*n);
                InvalidateRect(n->bubble, nullptr, FALSE);
                UpdateWindow(n->bubble);
            }
            return ERROR_SUCCESS;
        }
        case kRemove: {
            Note* n = Find(*r.clsid, r.id);
            if (!n) return kNotFound;
            RemoveNote(*n);
            return ERROR_SUCCESS;
        }
        case kGetText: {
            Note* n = Find(*r.clsid, r.id);
            if (!n) return kNotFound;
            r.text[0] = n->title;
            r.text[1] = n->html;
            return ERROR_SUCCESS;
        }
        case kGetData: {
            Note* n = Find(*r.clsid, r.id);
            if (!n) return kNotFound;
            SHNOTIFICATIONDATA& o = *r.out;
            o.dwID = n->id;
            o.npPriority = n->priority;
            o.csDuration = n->duration;
            // This is the note's own icon, not a copy: it is destroyed when the icon is replaced
            // or the note removed, so the caller must not destroy it.
            o.hicon = n->icon;
            o.grfFlags = n->flags;
            o.clsid = n->clsid;
            o.hwndSink = n->sink;
            // The texts are not handed out here; GetText copies them instead.
            o.pszHTML = nullptr;
            o.pszTitle = nullptr;
            o.lParam = n->lParam;
            for (int k = 0; k < 2; ++k) {
                o.rgskn[k].pszTitle = nullptr;
                o.rgskn[k].skc.wpCmd = n->keys[k].command;
                o.rgskn[k].skc.grfFlags = n->keys[k].flags;
            }
            o.pszTodaySK = nullptr;
            o.pszTodayExec = nullptr;
            return ERROR_SUCCESS;
        }
        default: return E_FAIL;
    }
}

// With add, takes a fresh id and keeps it in the note, where FindByTray looks for it when the tray
// message comes back. Otherwise changes the icon already listed under that id.
void CNotificationHost::UpdateTray(Note& n, bool add) {
    TrayIcon t;
    t.hwnd = m_host;
    t.callbackMessage = kTray;
    t.icon = n.icon;
    t.tip = n.title;
    if (add) {
        n.trayId = m_nextTrayId++;
        t.id = n.trayId;
        AddTrayIcon(t);
    } else {
        t.id = n.trayId;
        ModifyTrayIcon(t);
    }
}

// Measures title and body and docks the bubble at the bottom of the screen. It also sets bodyTop
// and keyRects, in client coordinates, which PaintBubble and OnTap rely on, so it must run before
// either and again after the content changes.
void CNotificationHost::LayoutBubble(Note& n) {
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    int margin = Scale(6), pad = Scale(6);
    int width = cx - 2 * margin;
    HDC dc = GetDC(n.bubble);
    HFONT bold = BubbleFont(true), plain = BubbleFont(false);
    HGDIOBJ old = SelectObject(dc, bold);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int titleH = std::max<int>(tm.tmHeight, Scale(16));
    int bodyH = n.body ? n.body->Layout(dc, width - 2 * pad, plain) : 0;
    // The fonts can be deleted only once they are no longer selected into the DC.
    SelectObject(dc, old);
    ReleaseDC(n.bubble, dc);
    DeleteObject(bold);
    DeleteObject(plain);
    int keys = CMenuBar::Height();
    n.bodyTop = pad + titleH + pad;
    // At 96 dpi on a 240 by 320 screen, with a 16-pixel title, a 40-pixel body and 26-pixel keys,
    // bodyTop is 28 and the height 28 + 40 + 6 + 26 = 100, so the window's top is at 220. The cap
    // there is 240; a longer body is cut off, and the keys stay in view.
    int height = std::min(n.bodyTop + bodyH + pad + keys, cy * 3 / 4);
    n.keyRects[0] = RECT{0, height - keys, width / 2, height};
    n.keyRects[1] = RECT{width / 2, height - keys, width, height};
    SetWindowPos(n.bubble, HWND_TOPMOST, margin, cy - height, width, height, SWP_NOACTIVATE);
}

void CNotificationHost::ShowBubble(Note& n) {
    if (!n.bubble) {
        // The 1 by 1 size is a placeholder until LayoutBubble. The no-activate style here and the
        // show flag below leave the focus with the program in use.
        n.bubble = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kBubbleClass, n.title.c_str(), WS_POPUP, 0, 0,
                                   1, 1, nullptr, nullptr, nullptr, nullptr);
        // Without a bubble the note stays listed and keeps its tray icon.
        if (!n.bubble) return;
    }
    CMenuBar::InstallKeyHook();
    LayoutBubble(n);
    ShowWindow(n.bubble, SW_SHOWNOACTIVATE);
    InvalidateRect(n.bubble, nullptr, FALSE);
    UpdateWindow(n.bubble);
    // The bubble shown last is the one that receives the soft keys.
    s_shownBubble = n.bubble;
    // Durations are in seconds. Zero, -1 and a day or more set no timer; the largest accepted,
    // 86399, gives 86399000 ms, which fits the 32-bit timer argument. Showing the bubble again
    // restarts a running timer, as it has the same id.
    if (n.duration != static_cast<DWORD>(-1) && n.duration > 0 && n.duration < 24 * 3600) {
        SetTimer(n.bubble, kDurationTimer, n.duration * 1000, nullptr);
    }
}

// Destroys the bubble but keeps the note. The handle is cleared first, so messages sent during
// DestroyWindow no longer find the note.
void CNotificationHost::HideBubble(Note& n) {
    if (n.bubble) {
        HWND b = n.bubble;
        n.bubble = nullptr;
        // Clears the shown bubble only if it is still this one, not a later one. A failed exchange
        // overwrites its first argument, hence the separate copy: b is still needed below.
        HWND expected = b;
        s_shownBubble.compare_exchange_strong(expected, nullptr);
        DestroyWindow(b);
    }
}

// Frees the note, so neither n nor a pointer to it may be used after this. The tray icon goes
// before the HICON it shows.
void CNotificationHost::RemoveNote(Note& n) {
    HideBubble(n);
    if (n.trayId) RemoveTrayIcon(m_host, n.trayId);
    if (n.icon) DestroyIcon(n.icon);
    m_notes.erase(std::remove_if(m_notes.begin(), m_notes.end(), [&](const auto& p) { return p.get() == &n; }),
                  m_notes.end());
}

void CNotificationHost::PaintBubble(Note& n, HDC dc, const RECT& client) {
    int pad = Scale(6);
    HBRUSH bk = CreateSolidBrush(RGB(255, 255, 230));
    FillRect(dc, &client, bk);
    DeleteObject(bk);
    HBRUSH border = CreateSolidBrush(RGB(90, 90, 90));
    FrameRect(dc, &client, border);
    DeleteObject(border);
    int x = pad;
    if (n.icon) {
        DrawIconEx(dc, pad, pad, n.icon, Scale(16), Scale(16), 0, nullptr, DI_NORMAL);
        x += Scale(16) + pad;
    }
    HFONT bold = BubbleFont(true), plain = BubbleFont(false);
    HGDIOBJ old = SelectObject(dc, bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT title{x, pad, client.right - pad, n.bodyTop - pad};
    DrawTextW(dc, n.title.c_str(), -1, &title, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, plain);
    if (n.body) {
        // The clip keeps a body taller than the capped bubble from running into the keys. It is
        // lifted again before the key bar is drawn.
        HRGN clip = CreateRectRgn(pad, n.bodyTop, client.right - pad, n.keyRects[0].top);
        SelectClipRgn(dc, clip);
        n.body->Draw(dc, pad, n.bodyTop);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    // The soft keys, drawn as the menu bar draws them.
    RECT bar{0, n.keyRects[0].top, client.right, client.bottom};
    HBRUSH dark = CreateSolidBrush(RGB(48, 48, 48));
    FillRect(dc, &bar, dark);
    DeleteObject(dark);
    SelectObject(dc, bold);
    for (int k = 0; k < 2; ++k) {
        std::u16string text = n.keys[k].title;
        // With both titles empty the right key reads "Hide", and Press gives it that effect as
        // long as its command is 0 too.
        if (k == 1 && text.empty() && n.keys[0].title.empty()) text = u"Hide";
        SetTextColor(dc, (n.keys[k].flags & NOTIF_SOFTKEY_FLAGS_DISABLED) ? RGB(130, 130, 130) : RGB(255, 255, 255));
        RECT r = n.keyRects[k];
        DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectObject(dc, old);
    DeleteObject(bold);
    DeleteObject(plain);
}

// Carries out a soft key. A disabled key does nothing. Otherwise the command goes to the sink, and
// then the flags decide: STAYOPEN leaves the bubble, HIDE closes it but keeps the note, and
// neither removes the note, after which n is gone.
void CNotificationHost::Press(Note& n, int index) {
    if (index < 0 || index > 1) return;
    const SoftKey key = n.keys[index];
    if (key.title.empty() && key.command == 0) {
        if (index == 1 && n.keys[0].title.empty()) HideBubble(n);  // the built-in "Hide"
        return;
    }
    if (key.flags & NOTIF_SOFTKEY_FLAGS_DISABLED) return;
    // Posted, so the host thread does not wait for the sink to act on it.
    if (n.sink) PostMessageW(n.sink, WM_COMMAND, key.command, 0);
    if (key.flags & NOTIF_SOFTKEY_FLAGS_STAYOPEN) return;
    if (key.flags & NOTIF_SOFTKEY_FLAGS_HIDE) {
        HideBubble(n);
    } else {
        RemoveNote(n);
    }
}

// The keys come first, then links in the body, which need a sink to report to. A tapped link
// leaves the bubble open.
void CNotificationHost::OnTap(Note& n, POINT pt) {
    for (int k = 0; k < 2; ++k) {
        if (PtInRect(&n.keyRects[k], pt)) {
            Press(n, k);
            return;
        }
    }
    if (!n.body || !n.sink) return;
    // Takes off the same origin at which PaintBubble draws the body.
    POINT rel{pt.x - Scale(6), pt.y - n.bodyTop};
    std::u16string link = n.body->LinkAt(rel);
    if (link.empty()) return;
    if (link.rfind(u"cmd:", 0) == 0) {
        WPARAM cmd = 0;
        // Reads digits up to the first other character: "cmd:12x" gives 12, and "cmd:" alone gives
        // 0. The bound is checked before each step, so the value stays below 2^32.
        for (size_t i = 4; i < link.size() && link[i] >= u'0' && link[i] <= u'9' && cmd < 0x10000000; ++i) {
            cmd = cmd * 10 + (link[i] - u'0');
        }
        PostMessageW(n.sink, WM_COMMAND, cmd, 0);
        return;
    }
    NMSHN nm{};
    nm.hdr.hwndFrom = n.bubble;
    nm.hdr.idFrom = n.id;
    nm.hdr.code = SHNN_LINKSEL;
    nm.lParam = n.lParam;
    nm.pszLink = link.c_str();
    DWORD_PTR result = 0;
    // Sent rather than posted because nm and the link text live on this stack, with a limit of 2
    // seconds on the wait. A request from the sink may be handled meanwhile and even remove the
    // note, so n is not used after this.
    SendMessageTimeoutW(n.sink, WM_NOTIFY, n.id, reinterpret_cast<LPARAM>(&nm), SMTO_NORMAL, 2000, &result);
}

LRESULT CALLBACK CNotificationHost::BubbleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CNotificationHost& self = *s_self;
    Note* n = self.FindByBubble(hwnd);
    if (!n) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT c;
            GetClientRect(hwnd, &c);
            // Painted off screen and copied in one step, so the half-drawn bubble does not show.
            HDC mem = CreateCompatibleDC(dc);
            HBITMAP bmp = CreateCompatibleBitmap(dc, c.right, c.bottom);
            HGDIOBJ old = SelectObject(mem, bmp);
            self.PaintBubble(*n, mem, c);
            BitBlt(dc, 0, 0, c.right, c.bottom, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteObject(bmp);
            DeleteDC(mem);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // PaintBubble fills the whole client area, so erasing first would only flicker.
        case WM_ERASEBKGND: return 1;
        // Both this and a key press may free the note, so n is left alone after the call.
        case WM_LBUTTONDOWN: self.OnTap(*n, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        case kPress: self.Press(*n, static_cast<int>(wParam)); return 0;
        case WM_TIMER:
            if (wParam == kDurationTimer) {
                // Timers repeat, and this one should fire once. The note stays behind its tray
                // icon.
                KillTimer(hwnd, kDurationTimer);
                self.HideBubble(*n);
            }
            return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Passes a soft key to the shown bubble; false means there is none, or the message could not be
// posted. The press is posted because notes belong to the host thread, so true says only that it
// was queued. Press ignores an index other than 0 or 1.
bool CNotificationHost::PressSoftKey(int index) {
    HWND bubble = s_shownBubble.load();
    if (!bubble || !IsWindow(bubble) || !IsWindowVisible(bubble)) {
        return false;
    }
    return PostMessageW(bubble, kPress, static_cast<WPARAM>(index), 0);
}

LRESULT CNotificationHost::Add(const SHNOTIFICATIONDATA* data) {
    // Null is turned away before Get(), so a bad call does not start the host thread.
    if (!data) return E_INVALIDARG;
    Request r{kAdd, 0, data, nullptr, nullptr, 0};
    return Get().Call(r);
}

LRESULT CNotificationHost::Update(DWORD mask, const SHNOTIFICATIONDATA* data) {
    if (!data) return E_INVALIDARG;
    Request r{kUpdate, mask, data, nullptr, nullptr, 0};
    return Get().Call(r);
}

LRESULT CNotificationHost::Remove(const CLSID* clsid, DWORD id) {
    if (!clsid) return E_INVALIDARG;
    Request r{kRemove, 0, nullptr, nullptr, clsid, id};
    return Get().Call(r);
}

LRESULT CNotificationHost::GetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data) {
    if (!clsid || !data) return E_INVALIDARG;
    Request r{kGetData, 0, nullptr, data, clsid, id};
    return Get().Call(r);
}

// Handle copies the texts into the local array while this call waits. The caller's strings are
// assigned only on success and otherwise keep their contents.
bool CNotificationHost::GetText(const CLSID& clsid, DWORD id, std::u16string& title, std::u16string& html) {
    std::u16string text[2];
    Request r{kGetText, 0, nullptr, nullptr, &clsid, id, text};
    if (Get().Call(r) != ERROR_SUCCESS) return false;
    title = text[0];
    html = text[1];
    return true;
}

}  // namespace jux::shell

namespace jux::test {

bool GetNotificationText(const CLSID& clsid, DWORD id, std::u16string& title, std::u16string& html) {
    return jux::shell::CNotificationHost::GetText(clsid, id, title, html);
}

}  // namespace jux::test

// These entry points return ERROR_SUCCESS, E_INVALIDARG for a null pointer, or E_FAIL when the
// host window could not be made. Update, Remove and GetData also return 1168 for an unknown clsid
// and id.
LRESULT SHNotificationAdd(SHNOTIFICATIONDATA* data) { return jux::shell::CNotificationHost::Add(data); }
LRESULT SHNotificationUpdate(DWORD mask, SHNOTIFICATIONDATA* data) {
    return jux::shell::CNotificationHost::Update(mask, data);
}
LRESULT SHNotificationRemove(const CLSID* clsid, DWORD id) { return jux::shell::CNotificationHost::Remove(clsid, id); }
LRESULT SHNotificationGetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data) {
    return jux::shell::CNotificationHost::GetData(clsid, id, data);
}
