// The clipboard: data blocks by format, shared with the desktop's clipboard
// (text) where the display has one.
#include <cstring>
#include <map>
#include <mutex>

#include "../../display/src/CScreen.h"
#include "CMessageQueue.h"
#include "winbase.h"

namespace {

// Keeps one clipboard for the process as a map from format to global memory block, with a single
// lock over its state. A thread opens it, which records that thread's id, and until it closes,
// other threads are refused when they try to open, empty, set or read. Unicode text is also
// exchanged with the display: a close after a change pushes it out, and asking for that format
// first pulls in newer desktop text. The last text exchanged is remembered, so text pushed out is
// not taken back as new.
struct ClipboardState {
    std::mutex lock;
    DWORD openBy = 0;
    HWND openOwner = nullptr;
    HWND owner = nullptr;
    bool changed = false;
    std::map<UINT, HANDLE> data;
    std::u16string desktopText;  // the desktop's text as last exchanged
};

ClipboardState& State() {
    static auto* state = new ClipboardState();
    return *state;
}

DWORD Me() { return jux::user::CMessageQueue::CurrentThreadId(); }

std::u16string TextOf(HANDLE block) {
    auto* p = static_cast<const WCHAR*>(GlobalLock(block));
    if (!p) {
        return {};
    }
    size_t units = GlobalSize(block) / sizeof(WCHAR);
    size_t n = 0;
    // Stops at the block's end as well as at a zero: an 8-byte block without a terminator gives 4
    // units.
    while (n < units && p[n]) {
        ++n;
    }
    std::u16string text(p, n);
    GlobalUnlock(block);
    return text;
}

HANDLE BlockOf(const std::u16string& text) {
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    if (auto* p = static_cast<WCHAR*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        GlobalUnlock(block);
    }
    return block;
}

void FreeAll(ClipboardState& s) {
    for (auto& [format, block] : s.data) {
        GlobalFree(block);
    }
    s.data.clear();
}

// Takes text copied on the desktop since the last exchange. Lock held.
void PullDesktop(ClipboardState& s) {
    std::u16string text;
    // Unchanged text leaves the blocks alone, so handles already given out stay valid and other
    // formats survive.
    if (!jux::display::CScreen::Get().GetClipboardText(&text) || text == s.desktopText) {
        return;
    }
    s.desktopText = text;
    FreeAll(s);
    s.data[CF_UNICODETEXT] = BlockOf(text);
    s.owner = nullptr;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    if (s.openBy && s.openBy != Me()) {
        return FALSE;
    }
    s.openBy = Me();
    s.openOwner = owner;
    s.changed = false;
    return TRUE;
}

BOOL CloseClipboard() {
    auto& s = State();
    std::u16string text;
    bool push = false;
    {
        std::lock_guard lock(s.lock);
        if (s.openBy != Me()) {
            return FALSE;
        }
        s.openBy = 0;
        auto it = s.data.find(CF_UNICODETEXT);
        if (s.changed && it != s.data.end()) {
            text = TextOf(it->second);
            s.desktopText = text;
            push = true;
        }
    }
    if (push) {
        // Runs after the lock is released, so a slow display does not hold up other clipboard
        // calls.
        jux::display::CScreen::Get().SetClipboardText(text);
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    auto& s = State();
    std::lock_guard lock(s.lock);
    if (s.openBy != Me()) {
        return FALSE;
    }
    FreeAll(s);
    // Ownership goes to the window named at opening; SetClipboardData alone does not change it.
    s.owner = s.openOwner;
    s.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    if (s.openBy != Me() || !data) {
        return nullptr;  // rendering on request is not offered
    }
    auto it = s.data.find(format);
    // Setting the same handle again must not free it, or the map would hold a dead block.
    if (it != s.data.end() && it->second != data) {
        GlobalFree(it->second);
    }
    s.data[format] = data;  // the clipboard owns the block now
    s.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    if (s.openBy != Me()) {
        return nullptr;
    }
    if (format == CF_UNICODETEXT) {
        PullDesktop(s);
    }
    auto it = s.data.find(format);
    // The block still belongs to the clipboard: the caller must not free it.
    return it == s.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    if (format == CF_UNICODETEXT) {
        PullDesktop(s);
    }
    return s.data.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
    auto& s = State();
    std::lock_guard lock(s.lock);
    return s.owner;
}
