// Runs test actions from inside the next message loop of the test thread,
// such as the loop of a modal dialog or message box that the test opened,
// and reads control texts and the clipboard's text.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>

namespace dialogtest {

inline std::deque<std::function<void()>>& LaterQueue()
{
    static std::deque<std::function<void()>> queue;
    return queue;
}

inline LRESULT LaterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP && !LaterQueue().empty()) {
        auto action = std::move(LaterQueue().front());
        LaterQueue().pop_front();
        action();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Runs the action from the thread's next message loop.
inline void Later(std::function<void()> action)
{
    static HWND window = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = LaterProc;
        wc.lpszClassName = u"DialogTestLater";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"DialogTestLater", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }();
    LaterQueue().push_back(std::move(action));
    PostMessageW(window, WM_APP, 0, 0);
}

// Runs the action from the first message loop in which ready() holds (a
// modal dialog or message box that opens meanwhile).
inline void WhenReady(std::function<bool()> ready, std::function<void()> action, int tries = 100000)
{
    Later([ready, action, tries] {
        if (ready() || tries <= 0) {
            action();
            return;
        }
        WhenReady(ready, action, tries - 1);
    });
}

// The text of a dialog's control.
inline std::u16string DlgItemText(HWND dialog, int id)
{
    WCHAR text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
}

// The clipboard's Unicode text; "<not open>" when it cannot be opened.
inline std::u16string ClipboardText()
{
    std::u16string text;
    if (!OpenClipboard(nullptr))
        return u"<not open>";
    if (auto* data = static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT)))
        text = data;
    CloseClipboard();
    return text;
}

}  // namespace dialogtest
