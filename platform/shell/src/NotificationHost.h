// Notification bubbles. They live on a thread of their own with its own
// message loop, so that any thread may add, change or remove them; every call
// is handed to that thread and waits for it. A bubble sits above the menu bar
// with its title, its HTML body and its two soft keys, and its icon stays in
// the task bar until the notification is removed.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CBubbleHtml.h"
#include "aygshell.h"

namespace jux::shell {

class CNotificationHost {
public:
    static LRESULT Add(const SHNOTIFICATIONDATA* data);
    static LRESULT Update(DWORD mask, const SHNOTIFICATIONDATA* data);
    static LRESULT Remove(const CLSID* clsid, DWORD id);
    static LRESULT GetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data);
    // The title and HTML body of a notification (tests).
    static bool GetText(const CLSID& clsid, DWORD id, std::u16string& title, std::u16string& html);
    // F1/F2 while a bubble is up: true when a bubble took the key.
    static bool PressSoftKey(int index);

private:
    struct SoftKey {
        std::u16string title;
        WPARAM command = 0;
        DWORD flags = 0;
    };
    struct Note {
        CLSID clsid{};
        DWORD id = 0;
        SHNP priority = SHNP_INFORM;
        DWORD duration = 0;
        HICON icon = nullptr;  // our copy
        DWORD flags = 0;
        HWND sink = nullptr;
        std::u16string html;
        std::u16string title;
        LPARAM lParam = 0;
        SoftKey keys[2];
        UINT trayId = 0;
        HWND bubble = nullptr;
        std::unique_ptr<CBubbleHtml> body;
        RECT keyRects[2]{};
        int bodyTop = 0;
    };
    struct Request {
        int op;
        DWORD mask;
        const SHNOTIFICATIONDATA* in;
        SHNOTIFICATIONDATA* out;
        const CLSID* clsid;
        DWORD id;
        std::u16string* text = nullptr;  // title and body, for kGetText
    };

    static CNotificationHost& Get();
    CNotificationHost();
    void Run();
    static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK BubbleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Call(Request& r);
    LRESULT Handle(Request& r);

    Note* Find(const CLSID& clsid, DWORD id);
    Note* FindByBubble(HWND bubble);
    Note* FindByTray(UINT trayId);
    void Fill(Note& n, DWORD mask, const SHNOTIFICATIONDATA& d);
    void ShowBubble(Note& n);
    void HideBubble(Note& n);
    void RemoveNote(Note& n);
    void LayoutBubble(Note& n);
    void PaintBubble(Note& n, HDC dc, const RECT& client);
    void OnTap(Note& n, POINT pt);
    void Press(Note& n, int index);
    void UpdateTray(Note& n, bool add);

    std::thread m_thread;
    HWND m_host = nullptr;
    std::vector<std::unique_ptr<Note>> m_notes;  // host thread only
    UINT m_nextTrayId = 1;
    static std::atomic<HWND> s_shownBubble;
    static CNotificationHost* s_self;
};

}  // namespace jux::shell
